// Waiting for the X11 backend's events: a signal goes first, events Xlib already holds end
// the wait, and so does the deadline.
// gtest and the platform first: Xlib's macros (None, Bool, Expose) would break them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "win16.h"
// clang-format off
#include "backend_harness.h"
#include "x_session.h"
#include <X11/extensions/XTest.h>
// clang-format on

namespace e2e {
namespace {

using namespace win16;

// Whether the thread sits in poll, the call it blocks in while it waits for the server.
bool inPoll(pid_t thread) {
    std::ifstream call("/proc/self/task/" + std::to_string(thread) + "/syscall");
    std::string number;
    call >> number;
    return number == "7" || number == "271";  // poll, ppoll
}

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

// The backend's first idle makes round trips of its own (the arrow cursor's). Events that come
// meanwhile are read into Xlib's queue, where poll cannot see them: the wait hands them over
// rather than leave them for the next event, or the deadline. The server, grabbed here, holds
// the reply until the event is on its way.
TEST_F(BackendTest, EventsReadDuringTheFirstIdlesRoundTripsEndTheWait) {
    Harness h(*session_);
    h.backend().createSurface(16, surfaceRequest(Rect::fromSize(100, 100, 80, 60), "Idle"));
    // A round trip of the backend's own: its window is made, and what the server made of its
    // requests is read. All of that is handled with no wait, so the first idle is still to come.
    h.backend().otherDesktopBars();
    while (h.backend().waitEvent(h.backend().clock().now(), -1)) {
    }
    std::vector<Window> found = findByClass(x(), "Idle");
    ASSERT_EQ(found.size(), 1u);
    const Window w = found.front();
    XGrabServer(x());
    XSync(x(), False);
    std::atomic<pid_t> thread{0};
    std::optional<Event> request;
    std::thread waiter([&] {
        thread = gettid();
        request = h.next(EventKind::CloseRequest, 5000);
    });
    const bool blocked = eventually([&] { return thread != 0 && inPoll(thread); }, 5000);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(x(), "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x(), "WM_DELETE_WINDOW", False));
    XSendEvent(x(), w, False, NoEventMask, &e);
    XSync(x(), False);
    XUngrabServer(x());
    XSync(x(), False);
    waiter.join();
    ASSERT_TRUE(blocked) << "the backend never waited for the server";
    ASSERT_TRUE(request.has_value()) << "the event waits in Xlib's queue";
    EXPECT_EQ(request->surface, 16u);
}

TEST_F(BackendTest, DeadlineEndsTheWait) {
    Harness h(*session_);
    Millis deadline = h.backend().clock().now() + 50;
    EXPECT_FALSE(h.backend().waitEvent(deadline, -1).has_value());
    EXPECT_GE(h.backend().clock().now(), deadline);
}

}  // namespace
}  // namespace e2e
