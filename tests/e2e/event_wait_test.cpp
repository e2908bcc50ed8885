// Waiting for the X11 backend's events: a signal goes first, and the deadline ends the
// wait.
// gtest and the platform first: Xlib's macros (None, Bool, Expose) would break them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>

#include "win16.h"
// clang-format off
#include "backend_harness.h"
#include "x_session.h"
#include <X11/extensions/XTest.h>
// clang-format on

namespace e2e {
namespace {

using namespace win16;

// A signal goes ahead of input that is already waiting.
TEST_F(BackendTest, SignalDescriptorGivesSignalFirst) {
    Harness h(*session_);
    showSurface(h, 15, surfaceRequest(Rect::fromSize(100, 100, 80, 60), "Signalled"));
    XTestFakeMotionEvent(x(), 0, 120, 120, CurrentTime);
    fakeButton(x(), 1);
    XSync(x(), False);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    std::optional<Event> e = h.backend().waitEvent(h.backend().clock().now() + 1000, fds[0]);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->kind, EventKind::Signal);
    std::optional<Event> click = h.next(EventKind::ButtonDown);
    EXPECT_TRUE(click.has_value()) << "the input is still there afterwards";
    close(fds[0]);
    close(fds[1]);
}

TEST_F(BackendTest, DeadlineEndsTheWait) {
    Harness h(*session_);
    Millis deadline = h.backend().clock().now() + 50;
    EXPECT_FALSE(h.backend().waitEvent(deadline, -1).has_value());
    EXPECT_GE(h.backend().clock().now(), deadline);
}

}  // namespace
}  // namespace e2e
