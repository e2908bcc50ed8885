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

// Whether `other`, a bar along `edge`, lies wholly on the inner side of `own`, the strip a bar
// on that edge reserves: it stacked itself beside that bar. Its window lies against the inner
// side of its strip, `thickness` deep.
bool stackedBeside(const DesktopBar& other, ScreenEdge edge, const Rect& own) {
    if (other.edge != edge || !other.reserved) return false;
    const Rect& s = *other.reserved;
    switch (edge) {
        case ScreenEdge::Left:
            return s.right - other.thickness >= own.right;
        case ScreenEdge::Top:
            return s.bottom - other.thickness >= own.bottom;
        case ScreenEdge::Right:
            return s.left + other.thickness <= own.left;
        case ScreenEdge::Bottom:
            break;
    }
    return s.top + other.thickness <= own.top;
}

}  // namespace

Rect shortOf(const Rect& bar, ScreenEdge edge, ScreenEdge otherEdge, const Rect& strip) {
    const bool row = edge == ScreenEdge::Top || edge == ScreenEdge::Bottom;
    const bool otherRow = otherEdge == ScreenEdge::Top || otherEdge == ScreenEdge::Bottom;
    if (row == otherRow || bar.intersect(strip).empty()) return bar;
    Rect r = bar;
    if (otherEdge == ScreenEdge::Left) r.left = std::max(r.left, strip.right);
    if (otherEdge == ScreenEdge::Right) r.right = std::min(r.right, strip.left);
    if (otherEdge == ScreenEdge::Top) r.top = std::max(r.top, strip.bottom);
    if (otherEdge == ScreenEdge::Bottom) r.bottom = std::min(r.bottom, strip.top);
    return r;
}

Rect againstEdge(const Rect& bar, ScreenEdge edge, Size screen,
                 const std::vector<DesktopBar>& others) {
    const bool row = edge == ScreenEdge::Top || edge == ScreenEdge::Bottom;
    // The line the bar's outer side goes to: the screen's edge, or the innermost side of the
    // other bars along it that share some of the bar's length.
    int line = edge == ScreenEdge::Left || edge == ScreenEdge::Top ? 0
               : row                                               ? screen.height
                                                                   : screen.width;
    for (const DesktopBar& other : others) {
        if (!other.reserved || other.edge != edge) continue;
        const Rect& s = *other.reserved;
        bool shares = row ? s.left < bar.right && bar.left < s.right
                          : s.top < bar.bottom && bar.top < s.bottom;
        if (!shares) continue;
        if (edge == ScreenEdge::Left) line = std::max(line, s.right);
        if (edge == ScreenEdge::Top) line = std::max(line, s.bottom);
        if (edge == ScreenEdge::Right) line = std::min(line, s.left);
        if (edge == ScreenEdge::Bottom) line = std::min(line, s.top);
    }
    Rect r = bar;
    switch (edge) {
        case ScreenEdge::Left:
            return {line, r.top, line + r.width(), r.bottom};
        case ScreenEdge::Top:
            return {r.left, line, r.right, line + r.height()};
        case ScreenEdge::Right:
            return {line - r.width(), r.top, line, r.bottom};
        case ScreenEdge::Bottom:
            break;
    }
    return {r.left, line - r.height(), r.right, line};
}

bool AppBars::registered(HandleValue hwnd) const {
    return bars_.count(hwnd) > 0;
}

void AppBars::forgetDestroyed() {
    std::erase_if(bars_, [&](const auto& entry) { return !platform_.windows().find(entry.first); });
}

// Against its edge, keeping its depth on the screen: against the screen's edge, or against the
// inner side of other programs' bars along that edge (so the strips stack) but for those
// that stacked themselves beside this one, and short of those on the edges at its ends. The
// same rectangle asked again gives the same answer.
RECT AppBars::allowed(HandleValue hwnd, UINT edge, const RECT& proposed) {
    Size screen = platform_.backend().screenSize();
    Rect r{std::max(proposed.left, 0), std::max(proposed.top, 0),
           std::min(proposed.right, screen.width), std::min(proposed.bottom, screen.height)};
    std::optional<ScreenEdge> ours = edgeOf(edge);
    if (!ours) return RECT{r.left, r.top, r.right, r.bottom};
    std::vector<DesktopBar> others = platform_.backend().otherDesktopBars();
    // A bar that stacked itself beside this one is not one to move off: the two would climb
    // off each other for ever.
    if (const std::optional<DesktopBar>& own = bars_[hwnd].bar; own && own->reserved)
        std::erase_if(others, [&](const DesktopBar& bar) {
            return stackedBeside(bar, *ours, *own->reserved);
        });
    for (const DesktopBar& bar : others)
        if (bar.reserved && bar.edge != *ours) r = shortOf(r, *ours, bar.edge, *bar.reserved);
    r = againstEdge(r, *ours, screen, others);
    return RECT{r.left, r.top, r.right, r.bottom};
}

void AppBars::otherBarsChanged() {
    forgetDestroyed();
    for (const auto& [hwnd, registration] : bars_)
        if (registration.callback)
            platform_.queue().post(hwnd, registration.callback, ABN_POSCHANGED, 0);
}

UINT_PTR AppBars::message(DWORD message, APPBARDATA& data) {
    HandleValue hwnd = toValue(data.hWnd);
    const Window* w = platform_.windows().find(hwnd);
    if (!w || w->isChild()) return FALSE;
    forgetDestroyed();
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
            data.rc = allowed(hwnd, data.uEdge, data.rc);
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
