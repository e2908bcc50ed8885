/*
 * Implements a list of strings with one selection, used alone or as the drop-down of a combo box.
 * listBoxProc fetches the per-window state and message dispatches on it; keys, letters and mouse
 * all end in choose, which scrolls, redraws and notifies, while the LB_ messages change the state
 * without notifying. A child scroll bar is shown when the items outnumber the rows and reports
 * back through WM_VSCROLL. For a combo, attachToCombo must come before beginDropDown, which takes
 * the focus and the mouse capture; finishDropDown then gives up the capture and tells the combo
 * whether an item was chosen.
 */
#include "controls/list_box.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ascii.h"
#include "controls/control_window.h"
#include "controls/scroll_bar.h"
#include "core/platform.h"

namespace win16::controls {

namespace {

constexpr int kTextMargin = 2;

struct ListBoxState : WindowData {
    std::vector<std::string> items;
    // Index into items, or -1 for none.
    int selection = -1;
    // Index of the first item shown; layoutScrollBar and scrollTo keep it between 0 and maxTop.
    int top = 0;
    bool tracking = false;  // the left button went down on it and is not yet up
    HWND scrollBar = nullptr;
    HWND combo = nullptr;  // the combo box it drops down for
    // True between beginDropDown and finishDropDown. It changes what presses, moves and a lost
    // capture mean.
    bool dropped = false;
};

ListBoxState* stateFor(HWND hwnd) {
    return ensureState<ListBoxState>(hwnd);
}

int count(const ListBoxState& s) {
    return static_cast<int>(s.items.size());
}

Rect clientOf(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    return {rc.left, rc.top, rc.right, rc.bottom};
}

// Counts whole rows only, and at least one: 100 pixels at 16 each give 6, and the 4 left over are
// still painted with part of a seventh.
int rowsOf(HWND hwnd) {
    return std::max(1, clientOf(hwnd).height() / listItemHeight());
}

bool needsScroll(HWND hwnd, const ListBoxState& s) {
    return count(s) > rowsOf(hwnd);
}

// Right edge of the rows: the scroll bar's strip is left out while the bar is needed.
int textRight(HWND hwnd, const ListBoxState& s) {
    const Rect r = clientOf(hwnd);
    return needsScroll(hwnd, s) ? std::max(0, r.right - kListScrollWidth) : r.right;
}

// The largest top that still fills the list: 14 for 20 items in 6 rows, 0 when all of them fit.
int maxTop(HWND hwnd, const ListBoxState& s) {
    return std::max(0, count(s) - rowsOf(hwnd));
}

// As strcasecmp orders: in lower case, so "[..]" and "[A]" come before the letters.
bool lessInLowerCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return asciiLower(x) < asciiLower(y);
    });
}

// Shows the scroll bar exactly when the items are more than the rows.
void layoutScrollBar(HWND hwnd, ListBoxState& s) {
    // Comes before the check for the bar, since a change of items or size can leave top too large
    // whether or not there is a bar.
    s.top = std::clamp(s.top, 0, maxTop(hwnd, s));
    if (!s.scrollBar || !IsWindow(s.scrollBar)) return;
    const Rect r = clientOf(hwnd);
    SetWindowPos(s.scrollBar, nullptr, r.right - kListScrollWidth, 0, kListScrollWidth, r.height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(s.scrollBar, needsScroll(hwnd, s) ? SW_SHOWNOACTIVATE : SW_HIDE);
}

// Needed after anything that alters the items, the size or the selection; a mere scroll needs only
// scrollTo.
void changed(HWND hwnd, ListBoxState& s) {
    layoutScrollBar(hwnd, s);
    redraw(hwnd);
}

// Moves top by the least that shows the item. With 6 rows and top 0, index 9 gives top 4, so items
// 4 to 9 show. A negative index, meaning no selection, moves nothing.
void ensureVisible(HWND hwnd, ListBoxState& s, int index) {
    if (index < 0) return;
    if (index < s.top) s.top = index;
    if (index >= s.top + rowsOf(hwnd)) s.top = index - rowsOf(hwnd) + 1;
}

void notify(HWND hwnd, const ListBoxState& s, WORD code) {
    if (s.combo) return;  // a drop-down reports only its end to the combo
    if (styleOf(hwnd) & LBS_NOTIFY) notifyParent(hwnd, code);
}

// The user moved the selection to `index` (clamped into the list).
void choose(HWND hwnd, ListBoxState& s, int index) {
    if (s.items.empty()) return;
    // Callers rely on this clamp and may pass -1 or one past the end, as the arrow keys do at
    // either end of the list.
    index = std::clamp(index, 0, count(s) - 1);
    ensureVisible(hwnd, s, index);
    const bool moved = index != s.selection;
    s.selection = index;
    changed(hwnd, s);
    // Sent last, and only for a real move, because the parent's handler may destroy this window;
    // press checks for that afterwards.
    if (moved) notify(hwnd, s, LBN_SELCHANGE);
}

// The item under client point `p`; rows above or below the list reach one row past the
// rows shown, so a drag scrolls.
int itemAt(HWND hwnd, const ListBoxState& s, Point p) {
    // Tested apart because integer division rounds toward zero: -5 / 16 would be row 0.
    const int row = p.y < 0 ? -1 : p.y / listItemHeight();
    return s.top + std::min(row, rowsOf(hwnd));
}

// Unlike itemAt, leaves out the scroll bar's strip and the blank space below the last item.
bool insideItems(HWND hwnd, const ListBoxState& s, Point p) {
    const Rect r = clientOf(hwnd);
    return p.x >= 0 && p.x < textRight(hwnd, s) && p.y >= 0 && p.y < r.bottom &&
           itemAt(hwnd, s, p) < count(s);
}

void finishDropDown(HWND hwnd, ListBoxState& s, bool chosen) {
    if (!s.dropped) return;
    // Cleared before the capture is released, because the release brings WM_CAPTURECHANGED, which
    // would call this again. The second call then returns at once, and the combo hears one result,
    // the first.
    s.dropped = false;
    s.tracking = false;
    if (GetCapture() == hwnd) ReleaseCapture();
    if (s.combo) SendMessage(s.combo, kDropDownDone, chosen ? TRUE : FALSE, 0);
}

// --- Painting ------------------------------------------------------------------------------

void paint(HWND hwnd) {
    ListBoxState* s = stateFor(hwnd);
    Canvas c(hwnd);
    if (!s || !c.ok()) return;
    const Rect r = c.client();
    const bool enabled = isEnabled(hwnd);
    const int right = textRight(hwnd, *s), h = listItemHeight();
    c.fill({r.left, r.top, right, r.bottom}, enabled ? look::kWindow : look::kFace);
    const int lineHeight = c.measure("").lineHeight;
    // Goes on while a row starts above the bottom edge, so a partly visible last row is drawn as
    // well.
    for (int i = s->top, y = 0; i < count(*s) && y < r.bottom; ++i, y += h) {
        const Rect row{0, y, right, y + h};
        const bool selected = i == s->selection;
        if (selected) c.fill(row, look::kSelection);
        const Pixel ink =
            !enabled ? look::kGrayText : (selected ? look::kSelectionText : look::kText);
        c.text(row, {kTextMargin, y + (h - lineHeight) / 2}, s->items[static_cast<std::size_t>(i)],
               ink);
    }
    if (hasFocus(hwnd) && !s->combo) {
        // With no selection, or one scrolled off above, the focus frame sits on the first row
        // shown: max(-1, 5) - 5 is row 0. A selection below the rows gets no frame.
        const int focusRow = std::max(s->selection, s->top) - s->top;
        if (focusRow >= 0 && focusRow < rowsOf(hwnd))
            c.dotted({0, focusRow * h, right, focusRow * h + h}, look::kText);
    }
}

// --- Messages ------------------------------------------------------------------------------

int indexArg(WPARAM wParam) {
    return static_cast<int>(static_cast<std::int16_t>(wParam & 0xFFFF));
}

LRESULT addString(HWND hwnd, ListBoxState& s, LPARAM lParam) {
    const char* text = reinterpret_cast<LPCSTR>(lParam);
    std::string item = text ? text : "";
    auto at = s.items.end();
    if (styleOf(hwnd) & LBS_SORT)
        at = std::upper_bound(s.items.begin(), s.items.end(), item, lessInLowerCase);
    // Worked out before the insertion, which may invalidate `at`.
    const int index = static_cast<int>(at - s.items.begin());
    s.items.insert(at, std::move(item));
    // Keeps the same item selected when one is put in at or before it: selection 3 becomes 4 after
    // an insertion at 2. With no selection, -1 is below every index and stays.
    if (s.selection >= index) ++s.selection;
    changed(hwnd, s);
    return index;
}

LRESULT setCurSel(HWND hwnd, ListBoxState& s, WPARAM wParam) {
    const int index = indexArg(wParam);
    // A negative index clears the selection, and LB_ERR is the answer even though that worked. An
    // index past the end also returns LB_ERR but changes nothing.
    if (index < 0) {
        s.selection = -1;
        changed(hwnd, s);
        return LB_ERR;
    }
    if (index >= count(s)) return LB_ERR;
    s.selection = index;
    ensureVisible(hwnd, s, index);
    changed(hwnd, s);
    return index;
}

// The caller's buffer must hold the item and its terminating zero, one byte more than
// LB_GETTEXTLEN reports.
LRESULT getText(const ListBoxState& s, WPARAM wParam, LPARAM lParam) {
    const int index = indexArg(wParam);
    auto* out = reinterpret_cast<char*>(lParam);
    if (index < 0 || index >= count(s) || !out) return LB_ERR;
    const std::string& item = s.items[static_cast<std::size_t>(index)];
    std::memcpy(out, item.c_str(), item.size() + 1);
    return static_cast<LRESULT>(item.size());
}

LRESULT textLength(const ListBoxState& s, WPARAM wParam) {
    const int index = indexArg(wParam);
    if (index < 0 || index >= count(s)) return LB_ERR;
    return static_cast<LRESULT>(s.items[static_cast<std::size_t>(index)].size());
}

// Moves the view only; the selection stays where it is, even out of sight.
void scrollTo(HWND hwnd, ListBoxState& s, int top) {
    s.top = std::clamp(top, 0, maxTop(hwnd, s));
    redraw(hwnd);
}

void scroll(HWND hwnd, ListBoxState& s, WPARAM code) {
    // One row less than is shown, so a row stays in view as context: 5 for 6 rows, and never below
    // 1.
    const int page = std::max(1, rowsOf(hwnd) - 1);
    switch (code) {
        case SB_LINEUP:
            scrollTo(hwnd, s, s.top - 1);
            break;
        case SB_LINEDOWN:
            scrollTo(hwnd, s, s.top + 1);
            break;
        case SB_PAGEUP:
            scrollTo(hwnd, s, s.top - page);
            break;
        case SB_PAGEDOWN:
            scrollTo(hwnd, s, s.top + page);
            break;
        case SB_ENDSCROLL:  // the scroll bar had the capture for its press: take it back
            if (s.dropped) SetCapture(hwnd);
            break;
        default:
            break;
    }
}

// The next item after the selection whose text starts with `ch`, wrapping round.
void jumpToLetter(HWND hwnd, ListBoxState& s, WPARAM ch) {
    // Takes printable ASCII without the space.
    if (ch < 0x21 || ch > 0x7E || s.items.empty()) return;
    const char lower = asciiLower(static_cast<char>(ch));
    for (int step = 1; step <= count(s); ++step) {
        // Starts just after the selection, or at item 0 when there is none. In a list of 5 with
        // item 4 selected, the first step gives 5 % 5 = 0. The last step comes back to the
        // selected item, so a sole match stays selected without a notification.
        const int i = (std::max(s.selection, -1) + step) % count(s);
        const std::string& item = s.items[static_cast<std::size_t>(i)];
        if (!item.empty() && asciiLower(item[0]) == lower) return choose(hwnd, s, i);
    }
}

void keyDown(HWND hwnd, ListBoxState& s, WPARAM key) {
    const int page = std::max(1, rowsOf(hwnd) - 1);
    switch (key) {
        case VK_UP:
            // Without a selection Up picks the first item; Down does so too, since -1 + 1 is 0.
            return choose(hwnd, s, s.selection < 0 ? 0 : s.selection - 1);
        case VK_DOWN:
            return choose(hwnd, s, s.selection + 1);
        case VK_HOME:
            return choose(hwnd, s, 0);
        case VK_END:
            return choose(hwnd, s, count(s) - 1);
        case VK_PRIOR:
            return choose(hwnd, s, s.selection - page);
        case VK_NEXT:
            return choose(hwnd, s, std::max(s.selection, 0) + page);
        case VK_RETURN:
        case VK_F4:
        case VK_TAB:
            // Does nothing unless the list is dropped, so these keys have no effect in a list that
            // stands alone.
            return finishDropDown(hwnd, s, true);
        case VK_ESCAPE:
            return finishDropDown(hwnd, s, false);
        default:
            return;
    }
}

bool onOwnScrollBar(HWND hwnd, const ListBoxState& s, Point p) {
    return needsScroll(hwnd, s) && p.x >= textRight(hwnd, s) && clientOf(hwnd).contains(p);
}

void press(HWND hwnd, ListBoxState& s, Point p, WPARAM keys, bool twice) {
    // A combo's list takes presses only while it is dropped.
    if (s.combo && !s.dropped) return;
    if (s.dropped && onOwnScrollBar(hwnd, s, p) && s.scrollBar) {
        const Rect r = clientOf(hwnd);  // the capture hides the bar: hand the press over
        SendMessage(s.scrollBar, WM_LBUTTONDOWN, keys,
                    MAKELPARAM(static_cast<unsigned>(p.x - (r.right - kListScrollWidth)),
                               static_cast<unsigned>(p.y)));
        return;
    }
    // A press away from the items closes the drop-down without a choice.
    if (s.dropped && !insideItems(hwnd, s, p)) return finishDropDown(hwnd, s, false);
    if (!s.combo && !hasFocus(hwnd)) SetFocus(hwnd);
    // SetFocus may have run a handler that destroyed the window, and the state would be gone with
    // it.
    if (!IsWindow(hwnd) || s.items.empty()) return;
    s.tracking = true;
    // A dropped list already holds the capture from beginDropDown.
    if (!s.dropped) SetCapture(hwnd);
    choose(hwnd, s, itemAt(hwnd, s, p));
    if (twice && IsWindow(hwnd)) notify(hwnd, s, LBN_DBLCLK);
}

void move(HWND hwnd, ListBoxState& s, Point p) {
    // A dropped list follows the pointer with no button held, but only over items. Otherwise a
    // held button is needed, and points above or below the rows count, which scrolls the list.
    if (s.dropped ? insideItems(hwnd, s, p) : s.tracking) choose(hwnd, s, itemAt(hwnd, s, p));
}

// A press handed to the scroll bar may see its release routed here, when both came before
// the bar took the capture: hand that over too.
bool releaseToScrollBar(HWND hwnd, const ListBoxState& s, Point p, WPARAM keys) {
    if (!s.dropped || !s.scrollBar || GetCapture() != s.scrollBar) return false;
    const Rect r = clientOf(hwnd);
    SendMessage(s.scrollBar, WM_LBUTTONUP, keys,
                MAKELPARAM(static_cast<unsigned>(p.x - (r.right - kListScrollWidth)),
                           static_cast<unsigned>(p.y)));
    return true;
}

void release(HWND hwnd, ListBoxState& s, Point p, WPARAM keys) {
    if (releaseToScrollBar(hwnd, s, p, keys)) return;
    s.tracking = false;
    // A release outside ends the press that dropped the list; the list stays.
    if (s.dropped) {
        // The press or move before has already set the selection, so the release only confirms it.
        if (insideItems(hwnd, s, p)) finishDropDown(hwnd, s, true);
        return;
    }
    if (GetCapture() == hwnd) ReleaseCapture();
}

void captureChanged(HWND hwnd, ListBoxState& s, LPARAM newCapture) {
    s.tracking = false;
    // Losing the capture to the list's own scroll bar is part of scrolling; losing it to another
    // window closes the list without a choice.
    if (s.dropped && reinterpret_cast<HWND>(newCapture) != s.scrollBar)
        finishDropDown(hwnd, s, false);
}

void create(HWND hwnd, ListBoxState& s) {
    const Rect r = clientOf(hwnd);
    // Made without WS_VISIBLE, so it stays hidden until layoutScrollBar finds more items than
    // rows.
    s.scrollBar = CreateWindow(kScrollBarClass, "", WS_CHILD | SBS_VERT, r.right - kListScrollWidth,
                               0, kListScrollWidth, r.height(), hwnd, nullptr, nullptr, nullptr);
}

LRESULT message(HWND hwnd, ListBoxState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            create(hwnd, s);
            return 0;
        case WM_PAINT:
            paint(hwnd);
            return 0;
        case WM_SIZE:
            // A new height changes the number of rows, so top and the scroll bar have to be worked
            // out again.
            changed(hwnd, s);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            press(hwnd, s, pointOf(lParam), wParam, msg == WM_LBUTTONDBLCLK);
            return 0;
        case WM_MOUSEMOVE:
            move(hwnd, s, pointOf(lParam));
            return 0;
        case WM_LBUTTONUP:
            release(hwnd, s, pointOf(lParam), wParam);
            return 0;
        case WM_CAPTURECHANGED:
            captureChanged(hwnd, s, lParam);
            return 0;
        case WM_VSCROLL:
            scroll(hwnd, s, wParam);
            return 0;
        case WM_KEYDOWN:
            keyDown(hwnd, s, wParam);
            return 0;
        case WM_CHAR:
            jumpToLetter(hwnd, s, wParam);
            return 0;
        case WM_KILLFOCUS:
            // wParam names the window that gets the focus; the list's own bar may have it without
            // ending the drop-down.
            if (s.dropped && reinterpret_cast<HWND>(wParam) != s.scrollBar)
                finishDropDown(hwnd, s, false);
            redraw(hwnd);
            return 0;
        case WM_SETFOCUS:
        case WM_ENABLE:
            redraw(hwnd);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case LB_ADDSTRING:
            return addString(hwnd, s, lParam);
        case LB_RESETCONTENT:
            s.items.clear();
            s.selection = -1;
            s.top = 0;
            changed(hwnd, s);
            return 0;
        case LB_SETCURSEL:
            return setCurSel(hwnd, s, wParam);
        case LB_GETCURSEL:
            return s.selection >= 0 ? s.selection : LB_ERR;
        case LB_GETTEXT:
            return getText(s, wParam, lParam);
        case LB_GETTEXTLEN:
            return textLength(s, wParam);
        case LB_GETCOUNT:
            return count(s);
        case LB_GETTOPINDEX:
            return s.top;
        case LB_SETTOPINDEX:
            // The max lets index 0 pass for an empty list. A valid index near the end is still
            // clamped by scrollTo: 18 of 20 items with 6 rows gives top 14.
            if (indexArg(wParam) < 0 || indexArg(wParam) >= std::max(1, count(s))) return LB_ERR;
            scrollTo(hwnd, s, indexArg(wParam));
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int listItemHeight() {
    // The floor of 16 also keeps the divisions by this height away from zero.
    return std::max(16, Platform::current().fonts().measure("").lineHeight);
}

LRESULT listBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // WM_DESTROY skips the state, so that none is made for a window on its way out.
    ListBoxState* s = msg == WM_DESTROY ? nullptr : stateFor(hwnd);
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    return message(hwnd, *s, msg, wParam, lParam);
}

// Does nothing if the list has no state yet, so the list must have been created first. From then
// on it reports to the combo and not through LBN_ codes.
void attachToCombo(HWND list, HWND combo) {
    if (ListBoxState* s = stateOf<ListBoxState>(list)) s->combo = combo;
}

void beginDropDown(HWND list) {
    ListBoxState* s = stateOf<ListBoxState>(list);
    if (!s || !s->combo || s->dropped) return;
    // Set before SetFocus, whose handlers may already close the list again.
    s->dropped = true;
    s->tracking = false;
    ensureVisible(list, *s, s->selection);
    changed(list, *s);
    SetFocus(list);
    // The focus change may have destroyed the list or ended the drop-down; taking the capture then
    // would hold the mouse for a list that is no longer open.
    if (IsWindow(list) && s->dropped) SetCapture(list);
}

}  // namespace win16::controls
