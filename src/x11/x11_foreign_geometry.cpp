#include "x11_foreign_geometry.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "x11_connection.h"
#include "x11_errors.h"
#include "x11_tree.h"
#include "x11_wm_messages.h"

namespace win16::x11 {

namespace {

constexpr long kNorthWestGravity = 1;
// 25 tries of 10 ms let move wait about 250 ms, besides the time of the requests.
constexpr int kSettleTries = 25;
constexpr auto kSettleStep = std::chrono::milliseconds(10);

}  // namespace

ForeignGeometry::ForeignGeometry(const Connection& connection)
    : connection_(connection),
      display_(connection.display()),
      frameExtents_(connection.atoms().netFrameExtents),
      moveResize_(connection.atoms().netMoveResizeWindow),
      supported_(connection.atoms().netSupported),
      typeDesktop_(connection.atoms().netWmWindowTypeDesktop) {}

ForeignGeometry::Extents ForeignGeometry::extents(Window client) const {
    std::vector<long> v = Property(display_, client, frameExtents_, XA_CARDINAL).longs();
    if (v.size() < 4) return {};
    return {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
            static_cast<int>(v[3])};
}

std::optional<Rect> ForeignGeometry::outerRect(Window client) const {
    if (!connection_.alive() || client == None) return std::nullopt;
    ErrorTrap trap(display_);  // the client may go at any moment
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display_, client, &a)) return std::nullopt;
    int x = 0, y = 0;
    Window child = None;
    if (!XTranslateCoordinates(display_, client, connection_.root(), 0, 0, &x, &y, &child))
        return std::nullopt;
    Extents e = extents(client);
    int border = a.border_width;
    return Rect{x - border - e.left, y - border - e.top, x + a.width + border + e.right,
                y + a.height + border + e.bottom};
}

bool ForeignGeometry::managed(Window client) const {
    return Property(display_, client, connection_.atoms().wmState, connection_.atoms().wmState)
        .exists();
}

bool ForeignGeometry::wmSupports(Atom feature) const {
    std::vector<long> atoms =
        Property(display_, connection_.root(), supported_, XA_ATOM, 1024, Whose::Ours).longs();
    return std::find(atoms.begin(), atoms.end(), static_cast<long>(feature)) != atoms.end();
}

bool ForeignGeometry::move(Window client, const Rect& outer, bool raise) const {
    if (!outerRect(client)) return false;
    ErrorTrap trap(display_);
    XWindowAttributes a{};
    XGetWindowAttributes(display_, client, &a);
    Extents e = extents(client);
    int border = a.border_width;
    int x = outer.left + e.left + border;  // the client's own area, inside its border
    int y = outer.top + e.top + border;
    int w = std::max(1, outer.width() - e.left - e.right - 2 * border);
    int h = std::max(1, outer.height() - e.top - e.bottom - 2 * border);
    if (managed(client) && wmSupports(moveResize_)) {
        askWindowManager(
            connection_, client, moveResize_,
            {kNorthWestGravity | (0xF << 8) | (kFromPager << 12), outer.left, outer.top, w, h});
    } else {
        XMoveResizeWindow(display_, client, x - border, y - border, static_cast<unsigned>(w),
                          static_cast<unsigned>(h));
    }
    if (raise) XRaiseWindow(display_, client);
    XFlush(display_);
    // Seen where it was sent, or the window manager chose otherwise (it may keep a window
    // on the screen or to its size hints); either way the caller reads what is true.
    for (int i = 0; i < kSettleTries; ++i) {
        auto now = outerRect(client);
        if (!now) return false;
        if (*now == outer) break;
        std::this_thread::sleep_for(kSettleStep);
    }
    return true;
}

Window ForeignGeometry::clientIn(Window window) const {
    if (managed(window)) return window;
    for (Window child : Children(display_, window))
        if (Window found = clientIn(child)) return found;
    return None;
}

bool ForeignGeometry::isDesktop(Window client) const {
    std::vector<long> types =
        Property(display_, client, connection_.atoms().netWmWindowType, XA_ATOM).longs();
    return std::find(types.begin(), types.end(), static_cast<long>(typeDesktop_)) != types.end();
}

Window ForeignGeometry::clientAt(Point screen, const std::function<bool(Window)>& own) const {
    if (!connection_.alive()) return None;
    ErrorTrap trap(display_);  // the root's windows come and go meanwhile
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, connection_.root(), &root, &parent, &children, &count)) return None;
    Window found = None;
    for (unsigned i = count; i-- > 0;) {  // the list runs bottom to top
        XWindowAttributes a{};
        if (!XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable ||
            a.c_class != InputOutput)
            continue;
        int span = 2 * a.border_width;
        if (!Rect::fromSize(a.x, a.y, a.width + span, a.height + span).contains(screen)) continue;
        Window client = clientIn(children[i]);
        if (client == None) client = children[i];  // an unmanaged window shown by itself
        if (!own(client) && !own(children[i]) && !isDesktop(client)) found = client;
        break;
    }
    if (children) XFree(children);
    return found;
}

}  // namespace win16::x11
