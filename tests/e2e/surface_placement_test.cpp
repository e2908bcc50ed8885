// Where the X11 backend's surfaces lie: undecorated at exactly their frames, moved, put back
// where they asked to be when a window manager puts them elsewhere, and stacked in order.
// gtest and the platform first: Xlib's macros (None, Bool, Expose) would break them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win16.h"
// clang-format off
#include "backend_harness.h"
#include "x_session.h"
// clang-format on

namespace e2e {
namespace {

using namespace win16;

// The dock's frames on a 640 x 480 screen reach past the right and bottom edges.
struct Placement {
    const char* name;
    Rect frame;
};

class PlacementTest : public BackendTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(PlacementTest, UndecoratedSurfaceMapsExactlyAtItsFrame) {
    Harness h(*session_);
    const Rect& f = GetParam().frame;
    std::string cls = std::string("Placement") + GetParam().name;
    Window w = showSurface(h, 1, surfaceRequest(f, cls, "Dock \u00fc"));
    ASSERT_NE(w, None);
    Geometry want{f.left, f.top, f.width(), f.height()};
    e2e::eventually([&] { return e2e::frameGeometry(x(), w) == want; });
    EXPECT_EQ(e2e::rootGeometry(x(), w), want);
    EXPECT_EQ(e2e::frameGeometry(x(), w), want) << "the window manager added a frame";
    EXPECT_EQ(e2e::windowName(x(), w), "Dock \u00fc");
    EXPECT_EQ(e2e::wmName(x(), w), "Dock \xfc");  // Latin-1 in WM_NAME
    std::vector<long> motif = e2e::cardinalList(x(), w, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3u);
    EXPECT_EQ(motif[0] & 2, 2);  // the decorations field counts
    EXPECT_EQ(motif[2], 0);      // and asks for none
}

INSTANTIATE_TEST_SUITE_P(Dock, PlacementTest,
                         ::testing::Values(Placement{"Right", Rect::fromSize(602, 0, 40, 482)},
                                           Placement{"Bottom", Rect::fromSize(0, 442, 642, 40)},
                                           Placement{"Left", Rect::fromSize(0, 0, 40, 482)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackendTest, MoveKeepsTheNewFrameExactly) {
    Harness h(*session_);
    Window w = showSurface(h, 1, surfaceRequest(Rect::fromSize(602, 0, 40, 482), "Mover"));
    h.backend().moveSurface(1, Rect::fromSize(0, 442, 642, 40));
    std::optional<Event> e = h.next([](const Event& e) {
        return e.kind == EventKind::Configured && e.rect == Rect::fromSize(0, 442, 642, 40);
    });
    EXPECT_TRUE(e.has_value());
    EXPECT_EQ(e2e::frameGeometry(x(), w), (Geometry{0, 442, 642, 40}));
}

// A window manager that puts every new window at the screen's corner: the surface must move
// itself back to where it asked to be.
TEST(X11BackendPlacement, MovesBackWhenTheWindowManagerPutsItElsewhere) {
    e2e::XSession session({.windowManager = false});
    Display* wm = session.display();
    XSelectInput(wm, session.root(), SubstructureRedirectMask);
    XSync(wm, False);
    Harness h(session);
    Rect frame = Rect::fromSize(602, 0, 40, 482);
    h.backend().createSurface(1, surfaceRequest(frame, "Misplaced"));
    h.backend().showSurface(1, true);
    bool misplaced = false;
    auto serve = [&] {
        while (XPending(wm) > 0) {
            XEvent e;
            XNextEvent(wm, &e);
            if (e.type == MapRequest) {
                XMoveWindow(wm, e.xmaprequest.window, 0, 0);
                XMapWindow(wm, e.xmaprequest.window);
                misplaced = true;
            } else if (e.type == ConfigureRequest) {
                const XConfigureRequestEvent& r = e.xconfigurerequest;
                XWindowChanges c{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
                XConfigureWindow(wm, r.window, static_cast<unsigned>(r.value_mask), &c);
            }
        }
        XSync(wm, False);
    };
    std::vector<Window> found;
    bool placed = e2e::eventually([&] {
        serve();
        h.pump(10);
        found = e2e::findByClass(wm, "Misplaced");
        return misplaced && !found.empty() &&
               e2e::rootGeometry(wm, found[0]) == Geometry{602, 0, 40, 482};
    });
    EXPECT_TRUE(misplaced);
    EXPECT_TRUE(placed);
}

// A window manager that keeps a window where it was answers a move with a ConfigureNotify of
// its own at the old place: the platform, which took the window to be at the new one, must
// hear where it stays, or it would look for the pointer's window in the wrong place.
TEST(X11BackendPlacement, AMoveTheWindowManagerRefusesReportsWhereTheSurfaceStays) {
    e2e::XSession session({.windowManager = false});
    Display* wm = session.display();
    XSelectInput(wm, session.root(), SubstructureRedirectMask);
    XSync(wm, False);
    Harness h(session);
    Rect frame = Rect::fromSize(40, 0, 40, 482);
    h.backend().createSurface(1, surfaceRequest(frame, "Kept"));
    h.backend().showSurface(1, true);
    auto serve = [&] {
        while (XPending(wm) > 0) {
            XEvent e;
            XNextEvent(wm, &e);
            if (e.type == MapRequest) {
                XMapWindow(wm, e.xmaprequest.window);
            } else if (e.type == ConfigureRequest) {
                XWindowAttributes a;
                XGetWindowAttributes(wm, e.xconfigurerequest.window, &a);
                XEvent notify{};
                notify.xconfigure = {ConfigureNotify,
                                     0,
                                     True,
                                     wm,
                                     e.xconfigurerequest.window,
                                     e.xconfigurerequest.window,
                                     a.x,
                                     a.y,
                                     a.width,
                                     a.height,
                                     0,
                                     None,
                                     False};
                XSendEvent(wm, e.xconfigurerequest.window, False, StructureNotifyMask, &notify);
            }
        }
        XSync(wm, False);
    };
    auto configuredAt = [&](const Rect& at) {
        return e2e::eventually([&] {
            serve();
            return h
                .next(
                    [&](const Event& e) { return e.kind == EventKind::Configured && e.rect == at; },
                    10)
                .has_value();
        });
    };
    ASSERT_TRUE(configuredAt(frame)) << "mapped where it asked to be";
    for (int move = 0; move < 2; ++move) {
        h.backend().moveSurface(1, Rect::fromSize(0, 0, 40, 482));
        EXPECT_TRUE(configuredAt(frame)) << "move " << move;
    }
}

TEST_F(BackendTest, RestackOrdersTheSurfaces) {
    Harness h(*session_);
    Window a = showSurface(h, 12, surfaceRequest(Rect::fromSize(100, 100, 60, 60), "StackA"));
    Window b = showSurface(h, 13, surfaceRequest(Rect::fromSize(120, 120, 60, 60), "StackB"));
    ASSERT_NE(a, None);
    ASSERT_NE(b, None);
    for (const std::vector<SurfaceId>& order :
         {std::vector<SurfaceId>{12, 13}, {13, 12}, {12, 13}}) {
        h.backend().restack(order);
        std::vector<Window> want =
            order[0] == 12 ? std::vector<Window>{a, b} : std::vector<Window>{b, a};
        EXPECT_TRUE(e2e::eventually([&] {
            h.pump(10);
            return e2e::stackingOrder(x(), {a, b}) == want;
        })) << "top "
            << order[0];
    }
}

}  // namespace
}  // namespace e2e
