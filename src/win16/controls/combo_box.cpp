#include "controls/combo_box.h"

#include <algorithm>
#include <memory>
#include <string>

#include "controls/control_window.h"
#include "controls/list_box.h"
#include "core/caller_buffer.h"
#include "core/platform.h"
#include "gdi/gdi.h"
#include "resource/icons.h"
#include "user/window_manager.h"

namespace win16::controls {

namespace {

constexpr int kButtonWidth = 16;

struct ComboState : WindowData {
    HWND list = nullptr;
    int dropHeight = 0;
    bool dropped = false;
    int before = -1;  // the choice when the list dropped, kept if the user cancels
};

ComboState* stateFor(HWND hwnd) {
    return ensureState<ComboState>(hwnd);
}

// Painting takes three pixels at the top and three at the bottom for the sunken edge and the gap
// around the mark, which leaves the text an item's height plus two.
int fieldHeight() {
    return listItemHeight() + 8;
}

// The list is a window of its own and may be gone before the combo. CB_ERR and LB_ERR are both -1,
// so callers need only test for a negative result.
LRESULT toList(const ComboState& s, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return s.list && IsWindow(s.list) ? SendMessage(s.list, msg, wParam, lParam) : CB_ERR;
}

// While the list is down its selection follows the pointer and is not yet a choice. If it dropped
// with item 2 and the pointer is on item 5, this still gives 2.
int current(const ComboState& s) {
    return s.dropped ? s.before : static_cast<int>(toList(s, LB_GETCURSEL));
}

std::string currentText(const ComboState& s) {
    const int index = current(s);
    const LRESULT length = index < 0 ? LB_ERR : toList(s, LB_GETTEXTLEN, index);
    if (length < 0) return {};
    // One character more than the text, for the null that LB_GETTEXT writes; the resize below
    // takes it off again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    toList(s, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The field keeps its own height; what the template gave beyond it is the list's.
void create(HWND hwnd, ComboState& s, const CREATESTRUCT* cs) {
    if (!cs) return;
    const int field = fieldHeight();
    // With items 16 high the field is 24, so a template height of 100 leaves the list 76. A height
    // of 20 leaves nothing, and the list gets the least allowed, one row and its border: 18.
    s.dropHeight = std::max(cs->cy - field, listItemHeight() + 2);
    SetWindowPos(hwnd, nullptr, 0, 0, cs->cx, field, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const LONG sort = (cs->style & CBS_SORT) ? LBS_SORT : 0;
    // A pop-up is not clipped to the dialog as a child would be, so the list can reach past its
    // edge. Sorting is passed on because the list keeps the items.
    s.list = CreateWindow(kComboListClass, "", WS_POPUP | WS_BORDER | sort, 0, 0, cs->cx,
                          s.dropHeight, cs->hwndParent, nullptr, cs->hInstance, nullptr);
    attachToCombo(s.list, hwnd);
}

void drop(HWND hwnd, ComboState& s) {
    if (s.dropped || !s.list || !IsWindow(s.list)) return;
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    // An empty list still drops one row high. Three items of 16 need 50 pixels with the border;
    // longer lists stop at dropHeight.
    const int items = std::max<int>(1, static_cast<int>(toList(s, LB_GETCOUNT)));
    const int height = std::min(s.dropHeight, items * listItemHeight() + 2);
    int y = rc.bottom;
    // Goes above the field only if it would pass the screen's bottom and fits above; otherwise it
    // stays below.
    if (y + height > GetSystemMetrics(SM_CYSCREEN) && rc.top - height >= 0) y = rc.top - height;
    // Must be read before dropped is set, because from then on current answers with it.
    s.before = static_cast<int>(toList(s, LB_GETCURSEL));
    SetWindowPos(s.list, HWND_TOPMOST, rc.left, y, rc.right - rc.left, height, SWP_NOACTIVATE);
    ShowWindow(s.list, SW_SHOWNOACTIVATE);
    s.dropped = true;
    redraw(hwnd);
    // Comes last: closed ignores a report that arrives while dropped is false.
    beginDropDown(s.list);
}

void closed(HWND hwnd, ComboState& s, bool chosen) {
    if (!s.dropped) return;
    // Cleared first, so a second report does nothing.
    s.dropped = false;
    if (s.list && IsWindow(s.list)) ShowWindow(s.list, SW_HIDE);
    if (IsWindow(hwnd)) SetFocus(hwnd);
    // Read before the old selection is put back. Choosing the item that was already chosen sends
    // no CBN_SELCHANGE.
    const int now = static_cast<int>(toList(s, LB_GETCURSEL));
    if (!chosen) toList(s, LB_SETCURSEL, static_cast<WPARAM>(s.before));
    redraw(hwnd);
    if (chosen && now != s.before) notifyParent(hwnd, CBN_SELCHANGE);
}

// Keys of the closed combo move its choice as they move a list's selection.
void keyToList(HWND hwnd, ComboState& s, UINT msg, WPARAM key) {
    // The message must be tested as well as the key: VK_F4 is 0x73, which as a WM_CHAR is the
    // letter s.
    if (msg == WM_KEYDOWN && key == VK_F4) return drop(hwnd, s);
    const int was = current(s);
    toList(s, msg, key);
    // A key that moves nothing, such as Up on the first item, sends nothing. While the list is
    // down both readings are the noted choice, so no notice goes out then either.
    if (current(s) == was) return;
    redraw(hwnd);
    notifyParent(hwnd, CBN_SELCHANGE);
}

void downArrow(Canvas& c, const Rect& box, Pixel colour) {
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2 - 1;
    // Four rows of 7, 5, 3 and 1 pixels, centred on cx.
    for (int i = 0; i < 4; ++i) c.fill({cx - 3 + i, cy + i, cx + 4 - i, cy + i + 1}, colour);
}

void paint(HWND hwnd, const ComboState& s) {
    Canvas c(hwnd);
    if (!c.ok()) return;
    const Rect r = c.client();
    const bool enabled = isEnabled(hwnd);
    c.sunken(r);
    const Rect inner{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    // In a combo narrower than the button the button takes all the inner width and the field is
    // empty.
    const Rect button{std::max(inner.left, inner.right - kButtonWidth), inner.top, inner.right,
                      inner.bottom};
    const Rect field{inner.left, inner.top, button.left, inner.bottom};
    c.fill(field, enabled ? look::kWindow : look::kFace);
    const bool focused = hasFocus(hwnd) && !s.dropped;
    const Rect mark{field.left + 1, field.top + 1, field.right - 1, field.bottom - 1};
    if (focused) c.fill(mark, look::kSelection);
    const Pixel ink = !enabled ? look::kGrayText : (focused ? look::kSelectionText : look::kText);
    c.textIn({mark.left + 2, mark.top, mark.right - 1, mark.bottom}, currentText(s), ink, 0);
    c.fill(button, look::kFace);
    if (s.dropped)
        c.frame(button, look::kShadow);
    else
        c.raised(button);
    downArrow(c, s.dropped ? button.offset(1, 1) : button, enabled ? look::kText : look::kGrayText);
}

// Changes made by the program redraw the field, whose text may have changed, but send no
// CBN_SELCHANGE.
LRESULT changeList(HWND hwnd, const ComboState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
    const LRESULT r = toList(s, msg, wParam, lParam);
    redraw(hwnd);
    return r;
}

LRESULT message(HWND hwnd, ComboState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            create(hwnd, s, reinterpret_cast<const CREATESTRUCT*>(lParam));
            return 0;
        case WM_PAINT:
            paint(hwnd, s);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (!hasFocus(hwnd)) SetFocus(hwnd);
            if (IsWindow(hwnd)) drop(hwnd, s);
            return 0;
        case kDropDownDone:
            closed(hwnd, s, wParam != 0);
            return 0;
        case WM_KEYDOWN:
        case WM_CHAR:
            keyToList(hwnd, s, msg, wParam);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            redraw(hwnd);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_GETTEXT:
            return static_cast<LRESULT>(
                copyToCaller(currentText(s), reinterpret_cast<char*>(lParam), wParam));
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(currentText(s).size());
        case CB_ADDSTRING:
            return changeList(hwnd, s, LB_ADDSTRING, 0, lParam);
        case CB_RESETCONTENT:
            return changeList(hwnd, s, LB_RESETCONTENT, 0, 0);
        case CB_SETCURSEL:
            return changeList(hwnd, s, LB_SETCURSEL, wParam, 0);
        case CB_GETCURSEL:
            return current(s) >= 0 ? current(s) : CB_ERR;
        case CB_GETLBTEXT:
            return toList(s, LB_GETTEXT, wParam, lParam);
        case CB_GETLBTEXTLEN:
            return toList(s, LB_GETTEXTLEN, wParam);
        case CB_GETCOUNT:
            return toList(s, LB_GETCOUNT);
        case CB_SHOWDROPDOWN:
            if (wParam)
                drop(hwnd, s);
            else if (s.dropped)
                toList(s, WM_KEYDOWN, VK_ESCAPE);
            return TRUE;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void registerClass(Platform& platform, LPCSTR name, WNDPROC proc, UINT style,
                   SurfaceRole role = SurfaceRole::Window) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hbrBackground = fromValue<HBRUSH>(platform.gdi().stockBrush(WHITE_BRUSH));
    wc.hCursor = fromValue<HCURSOR>(platform.icons().loadCursor(0, IDC_ARROW));
    wc.lpszClassName = name;
    platform.windows().registerClass(wc, false, role);
}

}  // namespace

LRESULT comboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        // The list belongs to the combo's parent, so it would outlive a combo that is destroyed
        // alone.
        if (ComboState* s = stateOf<ComboState>(hwnd); s && s->list) DestroyWindow(s->list);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    ComboState* s = stateFor(hwnd);
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    return message(hwnd, *s, msg, wParam, lParam);
}

HWND comboListOf(HWND combo) {
    const ComboState* s = stateOf<ComboState>(combo);
    return s ? s->list : nullptr;
}

void registerListClasses(Platform& platform) {
    // Both list classes share one procedure and differ in their surface. The combo lacks
    // CS_DBLCLKS, so a quick second press reaches it as a plain WM_LBUTTONDOWN.
    registerClass(platform, kListBoxClass, listBoxProc, CS_DBLCLKS);
    registerClass(platform, kComboListClass, listBoxProc, CS_DBLCLKS, SurfaceRole::DropDown);
    registerClass(platform, kComboBoxClass, comboBoxProc, 0);
}

}  // namespace win16::controls
