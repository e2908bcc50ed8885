/*
 * Builds a dialog window and its controls from a parsed template and runs it in a nested message
 * loop. dialogBoxIndirect drives the whole course, from the hidden window to the focus handed back
 * at the end. The parts meet in the DialogState attached to the window: dialogClassProc takes the
 * program's procedure from it, and runLoop watches its ended mark. A message may destroy the
 * dialog, so the state is looked up again by handle after messages have run instead of being held.
 */
#include "dialog/dialog_manager.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "controls/control_window.h"
#include "core/platform.h"
#include "user/message_queue.h"
#include "user/window_manager.h"

namespace win16 {

namespace {

using controls::attachState;
using controls::stateOf;
using controls::windowOf;

// Lets a program name a control as owner: the window around it is the one that gets disabled. A
// handle that is no window gives nullptr, which means no owner.
HWND topLevelOf(HWND hwnd) {
    const Window* w = windowOf(hwnd);
    while (w && w->isChild()) w = windowOf(fromValue<HWND>(w->parent));
    return w ? fromValue<HWND>(w->handle) : nullptr;
}

// Maps the screen's corner into the client area and negates it: for a client area at 100,50 the
// corner is -100,-50, so the origin is 100,50.
Point clientOrigin(HWND hwnd) {
    auto p = Platform::current().windows().screenToClient(toValue(hwnd), {0, 0});
    return p ? Point{-p->x, -p->y} : Point{};
}

bool createItems(HWND dialog, HINSTANCE instance, const DialogTemplate& tmpl) {
    for (const DialogItem& item : tmpl.items) {
        const LONG style = (item.style | WS_CHILD) & ~WS_POPUP;
        HWND control = CreateWindow(
            item.className.c_str(), item.text.c_str(), style, dialogUnitsToPixels(item.x),
            dialogUnitsToPixels(item.y), dialogUnitsToPixels(item.cx), dialogUnitsToPixels(item.cy),
            dialog, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(item.id)), instance,
            nullptr);
        // The caller destroys the dialog on failure, and the controls made so far go with it as
        // its children.
        if (!control) return false;
    }
    return true;
}

// The first control that takes the focus by Tab, if any.
HWND firstTabStop(HWND dialog) {
    for (HWND c : controls::childrenInOrder(dialog)) {
        if ((controls::styleOf(c) & WS_TABSTOP) && controls::isUsable(c)) return c;
    }
    return nullptr;
}

// A control that reports DLGC_HASSETSEL gets its whole text selected, so typing replaces it, the
// same as when Tab reaches it.
void focusControl(HWND control) {
    SetFocus(control);
    if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
}

HWND createDialog(HINSTANCE instance, const DialogTemplate& tmpl, HWND owner) {
    const char* cls = tmpl.className.empty() ? kDialogClass : tmpl.className.c_str();
    // WS_VISIBLE is held back so that the dialog appears only in showDialog, after its controls
    // exist and WM_INITDIALOG has been handled.
    const LONG style = (tmpl.style | WS_POPUP) & ~(WS_CHILD | WS_VISIBLE);
    // An absolute dialog counts from the screen's corner and gets an empty owner rectangle, so
    // placeDialog does not move it beside the owner.
    const bool absolute = (tmpl.style & DS_ABSALIGN) || !owner;
    const Point origin = absolute ? Point{} : clientOrigin(owner);
    const Size screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const std::optional<Rect> ownerFrame =
        absolute ? std::nullopt : Platform::current().windows().windowRectOnScreen(toValue(owner));
    const Rect frame =
        placeDialog(tmpl, origin, nonClientInsets(style), screen, ownerFrame.value_or(Rect{}));
    HWND dialog = CreateWindow(cls, tmpl.caption.c_str(), style, frame.left, frame.top,
                               frame.width(), frame.height(), owner, nullptr, instance, nullptr);
    if (!dialog) return nullptr;
    const Window* w = windowOf(dialog);
    // A template may name any class, but only dialogClassProc passes messages to the program's
    // dialog procedure.
    if (!w || w->cls->proc != &dialogClassProc) {  // a class that is no dialog class
        DestroyWindow(dialog);
        return nullptr;
    }
    return dialog;
}

// Disables the owner and every window that owns it in turn for the life of the dialog, so no
// window of the chain takes input until the dialog ends; enables again only those that were
// enabled.
class DisabledChain {
  public:
    explicit DisabledChain(HWND owner) {
        for (const Window* w = windowOf(owner); w; w = windowOf(fromValue<HWND>(w->owner))) {
            const HWND hwnd = fromValue<HWND>(w->handle);
            // EnableWindow returns non-zero for a window that was already disabled; such a window
            // is not recorded and so stays disabled afterwards.
            if (!EnableWindow(hwnd, FALSE)) disabled_.push_back(hwnd);
        }
    }
    ~DisabledChain() { release(); }
    DisabledChain(const DisabledChain&) = delete;
    DisabledChain& operator=(const DisabledChain&) = delete;

    // A window may have been destroyed while the dialog ran, hence the IsWindow test. Clearing the
    // list makes the destructor's later call do nothing.
    void release() {
        for (auto it = disabled_.rbegin(); it != disabled_.rend(); ++it) {
            if (IsWindow(*it)) EnableWindow(*it, TRUE);
        }
        disabled_.clear();
    }

  private:
    std::vector<HWND> disabled_;
};

void showDialog(HWND dialog, HWND owner) {
    const Window* o = windowOf(owner);
    // A dialog of a topmost owner must be topmost too, or it would open behind the owner.
    SetWindowPos(dialog, o && o->topmost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(dialog, SW_SHOW);
}

// Serves every window of the program until the dialog is ended or a quit request comes.
void runLoop(HWND dialog) {
    MessageQueue& queue = Platform::current().queue();
    for (;;) {
        DialogState* s = dialogStateOf(dialog);
        // No state means that the last message destroyed the dialog.
        if (!s || s->ended) return;
        MSG msg{};
        if (!queue.next(msg, true, true)) return;  // the quit request stays queued
        // A key taken for navigation is neither translated nor sent on, so Tab does not also reach
        // an edit as a character.
        if (dialogKey(dialog, msg)) continue;
        queue.translate(msg);
        Platform::current().windows().send(toValue(msg.hwnd), msg.message, msg.wParam, msg.lParam);
    }
}

}  // namespace

DialogState* dialogStateOf(HWND hwnd) {
    return stateOf<DialogState>(hwnd);
}

// Until dialogBoxIndirect stores the procedure, messages sent during creation get the default work
// alone. A non-zero answer from the procedure becomes the message's result.
LRESULT dialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (DialogState* s = dialogStateOf(hwnd); s && s->proc) {
        const DLGPROC proc = s->proc;
        if (const BOOL handled = proc(hwnd, msg, wParam, lParam)) return handled;
    }
    switch (msg) {
        case WM_CLOSE:  // the desktop's close button, as the system menu's Close
            // Closing merely posts the cancel command; the dialog ends when the program's
            // procedure answers it with EndDialog.
            PostMessage(hwnd, WM_COMMAND, IDCANCEL, 0);
            return 0;
        case WM_INITDIALOG:
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

namespace {

// One axis of a dialog pushed back onto the screen from `wanted` to `placed` over its owner
// (`ownerStart` to `ownerEnd`): where it stands beside the owner on the side it was pushed
// toward, when the screen (0 to `screenEnd`) has room there; else where it was placed.
int besideOwner(int wanted, int placed, int size, int ownerStart, int ownerEnd, int screenEnd) {
    // With an owner from 600 to 800 on a screen 800 wide, a dialog 300 wide wanted at 620 is
    // placed at 500, over the owner; it goes to 600 - 300 = 300.
    if (placed < wanted && ownerStart - size >= 0) return ownerStart - size;
    if (placed > wanted && ownerEnd + size <= screenEnd) return ownerEnd;
    return placed;
}

}  // namespace

Rect placeDialog(const DialogTemplate& tmpl, Point origin, Insets frame, Size screen,
                 const Rect& owner) {
    const int width = dialogUnitsToPixels(tmpl.cx) + frame.left + frame.right;
    const int height = dialogUnitsToPixels(tmpl.cy) + frame.top + frame.bottom;
    const int wantedX = origin.x + dialogUnitsToPixels(tmpl.x);
    const int wantedY = origin.y + dialogUnitsToPixels(tmpl.y);
    // The maximum is taken last, so a dialog 900 wide on a screen of 800 starts at 0 and not at
    // -100.
    const int x = std::max(0, std::min(wantedX, screen.width - width));
    const int y = std::max(0, std::min(wantedY, screen.height - height));
    const Rect placed = Rect::fromSize(x, y, width, height);
    if (placed.intersect(owner).empty()) return placed;
    // An axis that was not pushed keeps its place, so this may equal placed; the vertical move is
    // tried next, and if that overlaps too the dialog stays over its owner.
    const Rect sideways = Rect::fromSize(
        besideOwner(wantedX, x, width, owner.left, owner.right, screen.width), y, width, height);
    if (sideways.intersect(owner).empty()) return sideways;
    const Rect upOrDown = Rect::fromSize(
        x, besideOwner(wantedY, y, height, owner.top, owner.bottom, screen.height), width, height);
    return upOrDown.intersect(owner).empty() ? upOrDown : placed;
}

int dialogBoxIndirect(HINSTANCE instance, const DialogTemplate& tmpl, HWND ownerArg, DLGPROC proc,
                      LPARAM param) {
    if (!Platform::exists()) return kDialogFailed;
    const HWND owner = topLevelOf(ownerArg);
    const HWND previousFocus = GetFocus();
    const HWND dialog = createDialog(instance, tmpl, owner);
    if (!dialog) return kDialogFailed;
    DialogState* state = attachState(dialog, std::make_unique<DialogState>());
    if (!state || !createItems(dialog, instance, tmpl)) {
        DestroyWindow(dialog);
        return kDialogFailed;
    }
    // Stored only now, so the program's procedure does not see the messages of creation and finds
    // every control in place at WM_INITDIALOG.
    state->proc = proc;
    const HWND first = firstTabStop(dialog);
    // The program may destroy the first control while it handles the message, so the handle is
    // tested again.
    if (SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && first &&
        IsWindow(first))
        focusControl(first);

    DisabledChain disabled(owner);
    if (DialogState* s = dialogStateOf(dialog); s && !s->ended) {
        showDialog(dialog, owner);
        // Leaves the focus alone if it is already inside the dialog, whether set above or by the
        // program itself.
        if (!GetFocus() || topLevelOf(GetFocus()) != dialog) SetFocus(dialog);
        runLoop(dialog);
    }
    const DialogState* s = dialogStateOf(dialog);
    // A dialog destroyed without EndDialog, or left by a quit request, returns 0.
    const int result = s ? s->result : 0;
    disabled.release();  // before the dialog goes, so activation can return to the owner
    DestroyWindow(dialog);
    // The exact control that had the focus gets it back; the owner is the fallback when that
    // control is gone.
    const HWND refocus = previousFocus && IsWindow(previousFocus) ? previousFocus : owner;
    if (refocus && IsWindow(refocus)) SetFocus(refocus);
    return result;
}

}  // namespace win16
