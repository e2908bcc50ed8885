#include "controls/static_control.h"

#include <memory>

#include "controls/control_window.h"

namespace win16::controls {

namespace {

struct StaticState : WindowData {
    HICON icon = nullptr;
};

StaticState* stateFor(HWND hwnd) {
    return ensureState<StaticState>(hwnd);
}

void paintText(Canvas& c, HWND hwnd, int align) {
    const std::string text = textOf(hwnd);
    const Rect r = c.client();
    const TextMetrics m = c.measure(text);
    int x = r.left;
    // A 40 pixel text in a 100 pixel control starts 30 from the left. A text wider than the
    // control gives a start left of its edge.
    if (align == 1) x = r.left + (r.width() - m.width) / 2;
    if (align == 2) x = r.right - m.width;
    c.text(r, {x, r.top}, text, isEnabled(hwnd) ? look::kText : look::kGrayText);
}

void paint(HWND hwnd) {
    StaticState* s = stateFor(hwnd);
    Canvas c(hwnd);
    if (!s || !c.ok()) return;
    const Rect r = c.client();
    // The type is a number in the low four bits, not a set of flags; the higher style bits must be
    // masked off or no case would match. Types not listed are drawn as left-aligned text.
    switch (styleOf(hwnd) & 0xF) {
        case SS_CENTER:
            paintText(c, hwnd, 1);
            break;
        case SS_RIGHT:
            paintText(c, hwnd, 2);
            break;
        case SS_ICON:
            c.icon({0, 0}, s->icon);
            break;
        case SS_BLACKRECT:
            c.fill(r, look::kFrame);
            break;
        case SS_GRAYRECT:
            c.fill(r, look::kWell);
            break;
        case SS_WHITERECT:
            c.fill(r, look::kHighlight);
            break;
        case SS_BLACKFRAME:
            c.frame(r, look::kFrame);
            break;
        case SS_GRAYFRAME:
            c.frame(r, look::kShadow);
            break;
        case SS_WHITEFRAME:
            c.frame(r, look::kHighlight);
            break;
        default:
            paintText(c, hwnd, 0);
            break;
    }
}

// An icon static names its icon resource in its text.
void create(HWND hwnd, const CREATESTRUCT* cs) {
    StaticState* s = stateFor(hwnd);
    // Without a name the icon stays null until STM_SETICON supplies one.
    if (!s || !cs || (cs->style & 0xF) != SS_ICON || !cs->lpszName || !*cs->lpszName) return;
    s->icon = LoadIcon(cs->hInstance, cs->lpszName);
}

LRESULT setIcon(HWND hwnd, WPARAM icon) {
    StaticState* s = stateFor(hwnd);
    if (!s) return 0;
    // The old handle goes back to the sender and is not destroyed here, so whoever set it still
    // has to deal with it.
    HICON previous = s->icon;
    s->icon = reinterpret_cast<HICON>(icon);
    redraw(hwnd);
    return reinterpret_cast<LRESULT>(previous);
}

}  // namespace

LRESULT staticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            create(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
            return 0;
        case WM_PAINT:
            paint(hwnd);
            return 0;
        case WM_SETTEXT:
            return setShownText(hwnd, wParam, lParam);
        case WM_ENABLE:
            redraw(hwnd);
            return 0;
        case STM_SETICON:
            return setIcon(hwnd, wParam);
        case STM_GETICON: {
            StaticState* s = stateFor(hwnd);
            return s ? reinterpret_cast<LRESULT>(s->icon) : 0;
        }
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace win16::controls
