#include "shell/app_bars.h"

#include <algorithm>
#include <optional>

#include "core/platform.h"
#include "user/message_queue.h"
#include "user/window_manager.h"

namespace win16 {

namespace {

std::optional<ScreenEdge> edgeOf(UINT edge) {
    switch (edge) {
        case ABE_LEFT:
            return ScreenEdge::Left;
        case ABE_TOP:
            return ScreenEdge::Top;
        case ABE_RIGHT:
            return ScreenEdge::Right;
        case ABE_BOTTOM:
            return ScreenEdge::Bottom;
        default:
            return std::nullopt;
    }
}

// The bar is as deep as its window off the edge; a strip of no depth reserves nothing, which is
// how a bar that keeps to its edge leaves the screen's room to other windows.
DesktopBar barOf(const Window& w, ScreenEdge edge, const Rect& strip) {
    bool across = edge == ScreenEdge::Left || edge == ScreenEdge::Right;
    DesktopBar bar{edge, across ? w.frame.width() : w.frame.height(), std::nullopt};
    if (!strip.empty()) bar.reserved = strip;
    return bar;
}

}  // namespace

Rect offOtherBar(const Rect& bar, ScreenEdge edge, ScreenEdge otherEdge, const Rect& strip) {
    if (bar.intersect(strip).empty()) return bar;
    const bool row = edge == ScreenEdge::Top || edge == ScreenEdge::Bottom;
    const bool otherRow = otherEdge == ScreenEdge::Top || otherEdge == ScreenEdge::Bottom;
    Rect r = bar;
    if (otherEdge == edge) {
        switch (edge) {
            case ScreenEdge::Left:
                return r.offset(strip.right - r.left, 0);
            case ScreenEdge::Right:
                return r.offset(strip.left - r.right, 0);
            case ScreenEdge::Top:
                return r.offset(0, strip.bottom - r.top);
            case ScreenEdge::Bottom:
                return r.offset(0, strip.top - r.bottom);
        }
    }
    if (row == otherRow) return r;  // the opposite edge: the screen lies between them
    if (otherEdge == ScreenEdge::Left) r.left = std::max(r.left, strip.right);
    if (otherEdge == ScreenEdge::Right) r.right = std::min(r.right, strip.left);
    if (otherEdge == ScreenEdge::Top) r.top = std::max(r.top, strip.bottom);
    if (otherEdge == ScreenEdge::Bottom) r.bottom = std::min(r.bottom, strip.top);
    return r;
}

bool AppBars::registered(HandleValue hwnd) const {
    return callbacks_.count(hwnd) > 0;
}

// Within the screen, and reaching its edge: a toolbar cannot reserve a strip that leaves a gap.
// Then off other programs' bars: beside those on the same edge, keeping its depth, so the
// strips stack; and short of those on the edges at its ends.
RECT AppBars::allowed(UINT edge, const RECT& proposed) {
    Size screen = platform_.backend().screenSize();
    RECT rc{std::max(proposed.left, 0), std::max(proposed.top, 0),
            std::min(proposed.right, screen.width), std::min(proposed.bottom, screen.height)};
    if (edge == ABE_LEFT) rc.left = 0;
    if (edge == ABE_TOP) rc.top = 0;
    if (edge == ABE_RIGHT) rc.right = screen.width;
    if (edge == ABE_BOTTOM) rc.bottom = screen.height;
    std::optional<ScreenEdge> ours = edgeOf(edge);
    if (!ours) return rc;
    Rect r{rc.left, rc.top, rc.right, rc.bottom};
    for (const DesktopBar& bar : platform_.backend().otherDesktopBars())
        if (bar.reserved) r = offOtherBar(r, *ours, bar.edge, *bar.reserved);
    return RECT{r.left, r.top, r.right, r.bottom};
}

void AppBars::otherBarsChanged() {
    std::erase_if(callbacks_,
                  [&](const auto& entry) { return !platform_.windows().find(entry.first); });
    for (const auto& [hwnd, message] : callbacks_)
        if (message) platform_.queue().post(hwnd, message, ABN_POSCHANGED, 0);
}

UINT_PTR AppBars::message(DWORD message, APPBARDATA& data) {
    HandleValue hwnd = toValue(data.hWnd);
    const Window* w = platform_.windows().find(hwnd);
    if (!w || w->isChild()) return FALSE;
    std::erase_if(callbacks_,
                  [&](const auto& entry) { return !platform_.windows().find(entry.first); });
    switch (message) {
        case ABM_NEW:
            if (registered(hwnd)) return FALSE;
            callbacks_[hwnd] = data.uCallbackMessage;
            return TRUE;
        case ABM_REMOVE:
            if (callbacks_.erase(hwnd)) platform_.backend().setDesktopBar(hwnd, std::nullopt);
            return TRUE;
        case ABM_QUERYPOS:
        case ABM_SETPOS: {
            std::optional<ScreenEdge> edge = edgeOf(data.uEdge);
            if (!registered(hwnd) || !edge) return TRUE;
            data.rc = allowed(data.uEdge, data.rc);
            if (message == ABM_QUERYPOS) return TRUE;
            Rect strip{data.rc.left, data.rc.top, data.rc.right, data.rc.bottom};
            platform_.backend().setDesktopBar(hwnd, barOf(*w, *edge, strip));
            return TRUE;
        }
        default:
            return FALSE;
    }
}

}  // namespace win16
