#include "shell/app_bars.h"

#include <algorithm>
#include <optional>

#include "core/platform.h"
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

bool AppBars::registered(HandleValue hwnd) const {
    return bars_.count(hwnd) > 0;
}

// Within the screen, and reaching its edge: a toolbar cannot reserve a strip that leaves a gap.
RECT AppBars::allowed(UINT edge, const RECT& proposed) const {
    Size screen = platform_.backend().screenSize();
    RECT rc{std::max(proposed.left, 0), std::max(proposed.top, 0),
            std::min(proposed.right, screen.width), std::min(proposed.bottom, screen.height)};
    if (edge == ABE_LEFT) rc.left = 0;
    if (edge == ABE_TOP) rc.top = 0;
    if (edge == ABE_RIGHT) rc.right = screen.width;
    if (edge == ABE_BOTTOM) rc.bottom = screen.height;
    return rc;
}

UINT_PTR AppBars::message(DWORD message, APPBARDATA& data) {
    HandleValue hwnd = toValue(data.hWnd);
    const Window* w = platform_.windows().find(hwnd);
    if (!w || w->isChild()) return FALSE;
    std::erase_if(bars_, [&](const auto& entry) { return !platform_.windows().find(entry.first); });
    switch (message) {
        case ABM_NEW:
            if (registered(hwnd)) return FALSE;
            bars_[hwnd].callback = data.uCallbackMessage;
            return TRUE;
        case ABM_REMOVE:
            if (bars_.erase(hwnd)) platform_.backend().setDesktopBar(hwnd, std::nullopt);
            return TRUE;
        case ABM_QUERYPOS:
        case ABM_SETPOS: {
            std::optional<ScreenEdge> edge = edgeOf(data.uEdge);
            if (!registered(hwnd) || !edge) return TRUE;
            data.rc = allowed(data.uEdge, data.rc);
            if (message == ABM_QUERYPOS) return TRUE;
            Rect strip{data.rc.left, data.rc.top, data.rc.right, data.rc.bottom};
            bars_[hwnd].bar = barOf(*w, *edge, strip);
            show(hwnd);
            return TRUE;
        }
        case ABM_SETAUTOHIDEBAR:
            return setAutoHide(hwnd, data.uEdge, data.lParam != 0);
        default:
            return FALSE;
    }
}

// One auto-hide bar to an edge, as the desktop has room for one line there.
UINT_PTR AppBars::setAutoHide(HandleValue hwnd, UINT edge, bool on) {
    if (!registered(hwnd) || !edgeOf(edge)) return FALSE;
    Registration& r = bars_[hwnd];
    if (on) {
        for (const auto& [other, registration] : bars_)
            if (other != hwnd && registration.autoHideEdge == edge) return FALSE;
        r.autoHideEdge = edge;
    } else if (r.autoHideEdge == edge) {
        r.autoHideEdge.reset();
    }
    show(hwnd);
    return TRUE;
}

void AppBars::show(HandleValue hwnd) {
    const Registration& r = bars_[hwnd];
    if (!r.bar) return;
    DesktopBar bar = *r.bar;
    std::optional<ScreenEdge> edge = r.autoHideEdge ? edgeOf(*r.autoHideEdge) : std::nullopt;
    bar.autoHide = edge == bar.edge;
    platform_.backend().setDesktopBar(hwnd, bar);
}

}  // namespace win16
