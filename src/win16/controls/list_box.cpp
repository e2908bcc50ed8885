#include "controls/list_box.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "controls/control_window.h"
#include "controls/list_model.h"
#include "core/platform.h"

namespace win16::controls {

namespace {

constexpr int kStripWidth = 16;

struct ListState : WindowData {
    ListModel model;
};

ListState* stateFor(HWND hwnd) {
    if (ListState* s = stateOf<ListState>(hwnd)) return s;
    return attachState(hwnd, std::make_unique<ListState>());
}

int rowHeight() {
    return Platform::current().fonts().measure("").lineHeight + 1;
}

Rect clientOf(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    return {rc.left, rc.top, rc.right, rc.bottom};
}

int rowsOf(HWND hwnd) {
    return std::max(1, clientOf(hwnd).height() / rowHeight());
}

bool hasStrip(HWND hwnd, const ListState& s) {
    return (styleOf(hwnd) & WS_VSCROLL) && s.model.count() > rowsOf(hwnd);
}

Rect rowsArea(HWND hwnd, const ListState& s) {
    Rect r = clientOf(hwnd);
    if (hasStrip(hwnd, s)) r.right -= kStripWidth;
    return r;
}

void paintStrip(Canvas& c, const Rect& r) {
    const Rect strip{r.right - kStripWidth, r.top, r.right, r.bottom};
    c.fill(strip, rgb(224, 224, 224));
    const Rect up{strip.left, strip.top, strip.right, strip.top + kStripWidth};
    const Rect down{strip.left, strip.bottom - kStripWidth, strip.right, strip.bottom};
    for (const Rect& b : {up, down}) {
        c.fill(b, look::kFace);
        c.raised(b);
    }
    const int cx = (strip.left + strip.right) / 2;
    for (int i = 0; i < 4; ++i) {
        c.fill({cx - i, up.top + 6 + i, cx + i + 1, up.top + 7 + i}, look::kText);
        c.fill({cx - i, down.bottom - 7 - i, cx + i + 1, down.bottom - 6 - i}, look::kText);
    }
}

void paint(HWND hwnd) {
    ListState* s = stateFor(hwnd);
    Canvas c(hwnd);
    if (!s || !c.ok()) return;
    const bool enabled = isEnabled(hwnd), focused = hasFocus(hwnd);
    c.fill(c.client(), enabled ? look::kWindow : look::kFace);
    const Rect area = rowsArea(hwnd, *s);
    const int h = rowHeight();
    for (int row = 0; row * h < area.height(); ++row) {
        const int index = s->model.top() + row;
        const std::string* text = s->model.item(index);
        if (!text) break;
        const Rect line{area.left, area.top + row * h, area.right, area.top + (row + 1) * h};
        const bool selected = index == s->model.selection();
        if (selected) c.fill(line, look::kSelection);
        const Pixel ink = selected ? look::kSelectionText : enabled ? look::kText : look::kGrayText;
        c.text(line, {line.left + 2, line.top}, *text, ink);
        if (selected && focused) c.dotted(line, look::kHighlight);
    }
    if (hasStrip(hwnd, *s)) paintStrip(c, c.client());
}

void notify(HWND hwnd, WORD code) {
    if (styleOf(hwnd) & LBS_NOTIFY) notifyParent(hwnd, code);
}

void selectByUser(HWND hwnd, ListState& s, int index) {
    index = std::max(0, std::min(index, s.model.count() - 1));
    if (s.model.count() == 0) return;
    const bool changed = index != s.model.selection();
    s.model.select(index);
    s.model.showSelection(rowsOf(hwnd));
    redraw(hwnd);
    if (changed) notify(hwnd, LBN_SELCHANGE);
}

void press(HWND hwnd, ListState& s, Point p, bool twice) {
    SetFocus(hwnd);
    if (!IsWindow(hwnd)) return;
    const Rect area = rowsArea(hwnd, s);
    if (!area.contains(p)) {  // the strip: the upper half scrolls up, the lower half down
        const int rows = rowsOf(hwnd);
        const bool up = p.y < (area.top + area.bottom) / 2;
        s.model.setTop(s.model.top() + (up ? -1 : 1), rows);
        redraw(hwnd);
        return;
    }
    const int index = s.model.top() + (p.y - area.top) / rowHeight();
    if (!s.model.item(index)) return;
    selectByUser(hwnd, s, index);
    if (twice) notify(hwnd, LBN_DBLCLK);
}

void keyDown(HWND hwnd, ListState& s, WPARAM key) {
    const int rows = rowsOf(hwnd), sel = s.model.selection();
    switch (key) {
        case VK_UP:
            selectByUser(hwnd, s, sel - 1);
            break;
        case VK_DOWN:
            selectByUser(hwnd, s, sel + 1);
            break;
        case VK_PRIOR:
            selectByUser(hwnd, s, sel - rows);
            break;
        case VK_NEXT:
            selectByUser(hwnd, s, sel + rows);
            break;
        case VK_HOME:
            selectByUser(hwnd, s, 0);
            break;
        case VK_END:
            selectByUser(hwnd, s, s.model.count() - 1);
            break;
        default:
            break;
    }
}

void typed(HWND hwnd, ListState& s, WPARAM ch) {
    if (ch <= 0x20 || ch >= 0x7F) return;
    const char c = static_cast<char>(ch);
    const int found = s.model.find(s.model.selection(), std::string_view(&c, 1));
    if (found >= 0) selectByUser(hwnd, s, found);
}

LRESULT getText(const ListState& s, WPARAM index, LPARAM buffer) {
    const std::string* text = s.model.item(static_cast<int>(index));
    if (!text || !buffer) return LB_ERR;
    std::memcpy(reinterpret_cast<char*>(buffer), text->c_str(), text->size() + 1);
    return static_cast<LRESULT>(text->size());
}

LRESULT changed(HWND hwnd, LRESULT result) {
    redraw(hwnd);
    return result;
}

LRESULT message(HWND hwnd, ListState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto text = [lParam] { return std::string(reinterpret_cast<LPCSTR>(lParam)); };
    switch (msg) {
        case WM_PAINT:
            paint(hwnd);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            press(hwnd, s, pointOf(lParam), msg == WM_LBUTTONDBLCLK);
            return 0;
        case WM_KEYDOWN:
            keyDown(hwnd, s, wParam);
            return 0;
        case WM_CHAR:
            typed(hwnd, s, wParam);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            redraw(hwnd);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case LB_ADDSTRING:
            if (!lParam) return LB_ERR;
            return changed(hwnd, s.model.add(text(), (styleOf(hwnd) & LBS_SORT) != 0));
        case LB_INSERTSTRING:
            if (!lParam) return LB_ERR;
            return changed(hwnd, s.model.insert(static_cast<int>(wParam), text()));
        case LB_DELETESTRING:
            if (!s.model.remove(static_cast<int>(wParam))) return LB_ERR;
            return changed(hwnd, s.model.count());
        case LB_RESETCONTENT:
            s.model.clear();
            return changed(hwnd, 0);
        case LB_SETCURSEL: {
            const bool ok = s.model.select(static_cast<int>(static_cast<std::int16_t>(wParam)));
            s.model.showSelection(rowsOf(hwnd));
            redraw(hwnd);
            return ok && s.model.selection() >= 0 ? s.model.selection() : LB_ERR;
        }
        case LB_GETCURSEL:
            return s.model.selection() >= 0 ? s.model.selection() : LB_ERR;
        case LB_GETTEXT:
            return getText(s, wParam, lParam);
        case LB_GETTEXTLEN: {
            const std::string* item = s.model.item(static_cast<int>(wParam));
            return item ? static_cast<LRESULT>(item->size()) : LB_ERR;
        }
        case LB_GETCOUNT:
            return s.model.count();
        case LB_GETTOPINDEX:
            return s.model.top();
        case LB_SETTOPINDEX:
            s.model.setTop(static_cast<int>(wParam), rowsOf(hwnd));
            return changed(hwnd, 0);
        case LB_FINDSTRING: {
            if (!lParam || s.model.count() == 0) return LB_ERR;
            const int found =
                s.model.find(static_cast<int>(static_cast<std::int16_t>(wParam)), text());
            return found >= 0 ? found : LB_ERR;
        }
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

LRESULT listBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ListState* s = msg == WM_DESTROY ? nullptr : stateFor(hwnd);
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    return message(hwnd, *s, msg, wParam, lParam);
}

}  // namespace win16::controls
