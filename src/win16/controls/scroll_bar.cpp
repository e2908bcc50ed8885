#include "controls/scroll_bar.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "controls/control_window.h"

namespace win16::controls {

namespace {

constexpr UINT kRepeatTimer = 1;
constexpr UINT kFirstRepeat = 400;
constexpr UINT kRepeat = 50;

enum class Part { None, Back, Forward, PageBack, PageForward };

// Held stays set from press to release even when the pointer strays; inside says whether it is
// over that part now. Repeating turns true at the first timer tick.
struct ScrollState : WindowData {
    Part held = Part::None;
    bool inside = false;
    bool repeating = false;
};

ScrollState* stateFor(HWND hwnd) {
    return ensureState<ScrollState>(hwnd);
}

bool vertical(HWND hwnd) {
    return (styleOf(hwnd) & SBS_VERT) != 0;
}

Rect clientOf(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    return {rc.left, rc.top, rc.right, rc.bottom};
}

struct Layout {
    Rect back, forward, track;
};

Layout layoutOf(HWND hwnd) {
    const Rect r = clientOf(hwnd);
    if (vertical(hwnd)) {
        // Square arrows unless the bar is too short for two. At 16 by 100 each arrow is 16 long
        // and the track 68; at 16 by 20 they shrink to 10 and the track is empty.
        const int a = std::min(r.width(), r.height() / 2);
        return {{r.left, r.top, r.right, r.top + a},
                {r.left, r.bottom - a, r.right, r.bottom},
                {r.left, r.top + a, r.right, r.bottom - a}};
    }
    const int a = std::min(r.height(), r.width() / 2);
    return {{r.left, r.top, r.left + a, r.bottom},
            {r.right - a, r.top, r.right, r.bottom},
            {r.left + a, r.top, r.right - a, r.bottom}};
}

Part partAt(HWND hwnd, Point p) {
    const Layout l = layoutOf(hwnd);
    if (l.back.contains(p)) return Part::Back;
    if (l.forward.contains(p)) return Part::Forward;
    if (!l.track.contains(p)) return Part::None;
    // There is no thumb to compare with, so the middle of the track divides paging back from
    // paging forward.
    const bool before = vertical(hwnd) ? p.y < (l.track.top + l.track.bottom) / 2
                                       : p.x < (l.track.left + l.track.right) / 2;
    return before ? Part::PageBack : Part::PageForward;
}

WPARAM codeOf(Part part) {
    switch (part) {
        case Part::Back:
            // The left and right codes have the same values as the up and down ones, so they serve
            // vertical bars too.
            return SB_LINELEFT;
        case Part::Forward:
            return SB_LINERIGHT;
        case Part::PageBack:
            return SB_PAGELEFT;
        // Means PageForward here, since press and repeat return before calling this with None.
        default:
            return SB_PAGERIGHT;
    }
}

void tell(HWND hwnd, WPARAM code) {
    const HWND parent = parentOf(hwnd);
    if (parent)
        SendMessage(parent, vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, code,
                    static_cast<LPARAM>(toValue(hwnd)));
}

// A filled triangle pointing away from the centre of `box`.
void arrow(Canvas& c, const Rect& box, bool back, bool isVertical, Pixel colour) {
    const int size = std::max(2, std::min(box.width(), box.height()) / 4);
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    for (int i = 0; i < size; ++i) {
        const int along = back ? -size / 2 + i : size / 2 - i;
        if (isVertical)
            c.fill({cx - i, cy + along, cx + i + 1, cy + along + 1}, colour);
        else
            c.fill({cx + along, cy - i, cx + along + 1, cy + i + 1}, colour);
    }
}

void paintArrow(Canvas& c, const Rect& box, bool pushed, bool back, bool isVertical, bool on) {
    c.fill(box, look::kFace);
    if (pushed)
        c.frame(box, look::kShadow);
    else
        c.raised(box);
    const Rect shown = pushed ? box.offset(1, 1) : box;
    arrow(c, shown, back, isVertical, on ? look::kText : look::kGrayText);
}

void paint(HWND hwnd) {
    ScrollState* s = stateFor(hwnd);
    Canvas c(hwnd);
    if (!s || !c.ok()) return;
    const Layout l = layoutOf(hwnd);
    const bool v = vertical(hwnd), on = isEnabled(hwnd);
    c.fill(l.track, rgb(224, 224, 224));
    paintArrow(c, l.back, s->held == Part::Back && s->inside, true, v, on);
    paintArrow(c, l.forward, s->held == Part::Forward && s->inside, false, v, on);
}

void press(HWND hwnd, ScrollState& s, Point p) {
    const Part part = partAt(hwnd, p);
    if (part == Part::None) return;
    s.held = part;
    s.inside = true;
    s.repeating = false;
    SetCapture(hwnd);
    redraw(hwnd);
    SetTimer(hwnd, kRepeatTimer, kFirstRepeat, nullptr);
    // SendMessage runs the parent's handler before it returns, so the held part, capture and timer
    // are set up first and the state is not touched afterwards.
    tell(hwnd, codeOf(part));
}

void track(HWND hwnd, ScrollState& s, Point p) {
    if (s.held == Part::None) return;
    // A held page part counts as left once the pointer crosses the middle of the track, as that is
    // then the other part.
    const bool inside = partAt(hwnd, p) == s.held;
    if (inside == s.inside) return;
    s.inside = inside;
    redraw(hwnd);
}

void release(HWND hwnd, ScrollState& s) {
    if (s.held == Part::None) return;
    // Cleared before the capture is given up and the parent is told, so a release arriving during
    // those calls finds nothing held.
    s.held = Part::None;
    s.inside = false;
    KillTimer(hwnd, kRepeatTimer);
    if (GetCapture() == hwnd) ReleaseCapture();
    redraw(hwnd);
    tell(hwnd, SB_ENDSCROLL);
}

void repeat(HWND hwnd, ScrollState& s) {
    if (s.held == Part::None) {
        KillTimer(hwnd, kRepeatTimer);
        return;
    }
    if (!s.repeating) {
        s.repeating = true;
        // Setting the same timer id again replaces the long first wait with the short interval.
        SetTimer(hwnd, kRepeatTimer, kRepeat, nullptr);
    }
    // The timer keeps running while the pointer is outside, so repeating resumes when it comes
    // back without a new press.
    if (s.inside) tell(hwnd, codeOf(s.held));
}

}  // namespace

LRESULT scrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Leaves the state alone during destruction, so that this message cannot create a new one.
    ScrollState* s = msg == WM_DESTROY ? nullptr : stateFor(hwnd);
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_PAINT:
            paint(hwnd);
            return 0;
        case WM_LBUTTONDOWN:
        // The second press of a fast pair can arrive as a double click; handling it as a press
        // keeps quick clicking from losing steps.
        case WM_LBUTTONDBLCLK:
            press(hwnd, *s, pointOf(lParam));
            return 0;
        case WM_MOUSEMOVE:
            track(hwnd, *s, pointOf(lParam));
            return 0;
        case WM_LBUTTONUP:
            release(hwnd, *s);
            return 0;
        case WM_TIMER:
            if (wParam == kRepeatTimer) repeat(hwnd, *s);
            return 0;
        case WM_ENABLE:
            redraw(hwnd);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace win16::controls
