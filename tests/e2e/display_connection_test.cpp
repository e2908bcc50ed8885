// The X11 backend's display connection: opening it, what it reports of the screen and the
// display, and losing it when the server goes.
// gtest and the platform first: Xlib's macros (None, Bool, Expose) would break them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "unexpected_x_errors.h"
#include "win16.h"
#include "x11_backend.h"
// clang-format off
#include "backend_harness.h"
#include "x_session.h"
// clang-format on

namespace e2e {
namespace {

using namespace win16;

TEST(X11BackendOpen, MissingDisplayFailsWithItsName) {
    setenv("DISPLAY", ":9999", 1);
    std::string error;
    EXPECT_EQ(createX11Backend({}, error), nullptr);
    EXPECT_EQ(error, "cannot open X display \":9999\"");
}

TEST_F(BackendTest, ReportsScreenAndCanonicalDisplay) {
    setenv("DISPLAY", (session_->name() + ".0").c_str(), 1);
    std::string error;
    e2e::NoUnexpectedXErrors checked;
    std::unique_ptr<Backend> b = createX11Backend({}, error);
    ASSERT_NE(b, nullptr) << error;
    EXPECT_EQ(b->name(), "x11");
    EXPECT_EQ(b->displayId(), session_->name());
    EXPECT_EQ(b->screenSize(), (Size{640, 480}));
}

// Losing the display is not fatal: one Terminate, and every later call is harmless.
TEST(X11BackendLostDisplay, KillingTheServerGivesTerminateOnce) {
    e2e::XSession session;
    Harness h(session);
    h.backend().createSurface(1, surfaceRequest(Rect::fromSize(0, 0, 40, 40), "Doomed"));
    h.backend().showSurface(1, true);
    h.pump(100);
    session.killServer();
    std::optional<Event> e = h.next(EventKind::Terminate);
    ASSERT_TRUE(e.has_value());

    Backend& b = h.backend();
    Bitmap fb(40, 40, 0);
    b.present(1, fb, fb.bounds());
    b.createSurface(2, surfaceRequest(Rect::fromSize(0, 0, 10, 10), "After"));
    b.showSurface(2, true);
    b.moveSurface(1, Rect::fromSize(5, 5, 40, 40));
    b.setTopmost(1, true);
    b.restack({2, 1});
    b.grabPointer(1);
    b.setCursorVisible(false);
    b.beep();
    b.destroySurface(1);
    Millis deadline = b.clock().now() + 100;
    std::optional<Event> later = b.waitEvent(deadline, -1);
    EXPECT_TRUE(!later || later->kind == EventKind::CaptureLost) << "no second Terminate";
    EXPECT_FALSE(b.waitEvent(b.clock().now() + 50, -1).has_value());
}

}  // namespace
}  // namespace e2e
