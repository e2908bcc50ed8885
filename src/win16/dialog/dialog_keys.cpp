// Keyboard navigation of a dialog. Tab moves the focus to the next enabled, visible control
// with WS_TABSTOP in template order, Shift+Tab to the one before, both wrapping around; a
// field that keeps a selection (an edit) gets its whole text selected. Enter sends the id
// of the focused push button, else of the default push button, else IDOK; Escape sends
// IDCANCEL. The arrow keys move the focus within the group of the focused control (from
// its WS_GROUP control up to the next), unless it wants them itself (an edit); landing on
// an automatic radio button checks it. Keys for other windows, and every other key, go on
// to their window.
#include <algorithm>

#include "controls/button.h"
#include "controls/control_window.h"
#include "core/platform.h"
#include "dialog/dialog_manager.h"
#include "user/message_queue.h"

namespace win16 {

namespace {

using controls::childrenInOrder;
using controls::styleOf;
using controls::windowOf;

bool belongsTo(HWND hwnd, HWND dialog) {
    for (const Window* w = windowOf(hwnd); w; w = windowOf(fromValue<HWND>(w->parent))) {
        if (fromValue<HWND>(w->handle) == dialog) return true;
    }
    return false;
}

bool takesTab(HWND c) {
    return (styleOf(c) & WS_TABSTOP) && controls::isUsable(c);
}

// The control holding the focus, or the dialog's child that contains it.
HWND focusedChild(HWND dialog) {
    HWND f = GetFocus();
    while (f && controls::parentOf(f) && controls::parentOf(f) != dialog) f = controls::parentOf(f);
    return f && controls::parentOf(f) == dialog ? f : nullptr;
}

void tab(HWND dialog, bool backwards) {
    std::vector<HWND> order = childrenInOrder(dialog);
    if (backwards) std::reverse(order.begin(), order.end());
    const HWND from = focusedChild(dialog);
    auto start = std::find(order.begin(), order.end(), from);
    const std::size_t n = order.size();
    if (n == 0) return;
    const std::size_t at =
        start == order.end() ? n - 1 : static_cast<std::size_t>(start - order.begin());
    for (std::size_t step = 1; step <= n; ++step) {
        const HWND c = order[(at + step) % n];
        if (!takesTab(c)) continue;
        SetFocus(c);
        if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
            SendMessage(c, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        return;
    }
}

LRESULT codeOf(HWND c) {
    return SendMessage(c, WM_GETDLGCODE, 0, 0);
}

// The focused control's group, in template order.
std::vector<HWND> groupOf(HWND dialog, HWND focused) {
    const std::vector<HWND> all = childrenInOrder(dialog);
    auto at = std::find(all.begin(), all.end(), focused);
    if (at == all.end()) return {};
    auto first = at;
    while (first != all.begin() && !(styleOf(*first) & WS_GROUP)) --first;
    auto last = at + 1;
    while (last != all.end() && !(styleOf(*last) & WS_GROUP)) ++last;
    return {first, last};
}

bool arrow(HWND dialog, bool backwards) {
    const HWND focused = focusedChild(dialog);
    if (!focused || (codeOf(focused) & DLGC_WANTARROWS)) return false;
    std::vector<HWND> group = groupOf(dialog, focused);
    if (backwards) std::reverse(group.begin(), group.end());
    const std::size_t at =
        static_cast<std::size_t>(std::find(group.begin(), group.end(), focused) - group.begin());
    for (std::size_t step = 1; step < group.size(); ++step) {
        const HWND c = group[(at + step) % group.size()];
        if (!controls::isUsable(c) || (codeOf(c) & DLGC_STATIC)) continue;
        SetFocus(c);
        const bool autoRadio = (styleOf(c) & 0xF) == BS_AUTORADIOBUTTON;
        if ((codeOf(c) & DLGC_RADIOBUTTON) && autoRadio) controls::clickButton(c);
        break;
    }
    return true;
}

bool isPushButton(HWND c) {
    return c && (SendMessage(c, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
}

int idOf(HWND c) {
    const Window* w = windowOf(c);
    return w ? (w->id & 0xFFFF) : 0;
}

// The button that Enter presses, or nullptr with IDOK meant.
HWND enterTarget(HWND dialog) {
    const HWND focused = focusedChild(dialog);
    if (isPushButton(focused)) return focused;
    for (HWND c : childrenInOrder(dialog)) {
        if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return c;
    }
    return nullptr;
}

void command(HWND dialog, int id, HWND control) {
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id & 0xFFFF),
                control ? controls::commandLParam(control, BN_CLICKED) : 0);
}

}  // namespace

bool dialogKey(HWND dialog, const MSG& msg) {
    if (msg.message != WM_KEYDOWN || !belongsTo(msg.hwnd, dialog)) return false;
    switch (msg.wParam) {
        case VK_TAB:
            tab(dialog, Platform::current().queue().keyHeld(VK_SHIFT));
            return true;
        case VK_RETURN: {
            const HWND button = enterTarget(dialog);
            if (!button) {
                command(dialog, IDOK, nullptr);
            } else if (controls::isUsable(button)) {
                command(dialog, idOf(button), button);
            }
            return true;
        }
        case VK_LEFT:
        case VK_UP:
            return arrow(dialog, true);
        case VK_RIGHT:
        case VK_DOWN:
            return arrow(dialog, false);
        case VK_ESCAPE:
            command(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
            return true;
        default:
            return false;
    }
}

}  // namespace win16
