// The X11 backend alone, on a private Xvfb with openbox, driven through XTest and inspected
// from a second connection: the harness of the suites that test it so.
// gtest and the platform first: Xlib's macros (None, Bool, Expose) would break them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "unexpected_x_errors.h"
#include "win16.h"
// clang-format off
#include "session_backend.h"
#include "x_session.h"
#include <X11/extensions/XTest.h>
// clang-format on

namespace e2e {

// A backend on the session's display, and what a test needs to wait for its events.
class Harness {
  public:
    explicit Harness(const e2e::XSession& session) : backend_(e2e::openBackend(session)) {}
    win16::Backend& backend() { return *backend_; }

    // The first event that satisfies `match` within `millis`; others are dropped.
    std::optional<win16::Event> next(const std::function<bool(const win16::Event&)>& match,
                                     int millis = 3000, int signalFd = -1) {
        win16::Millis deadline = backend_->clock().now() + millis;
        while (std::optional<win16::Event> e = backend_->waitEvent(deadline, signalFd))
            if (match(*e)) return e;
        return std::nullopt;
    }
    std::optional<win16::Event> next(win16::EventKind kind, int millis = 3000) {
        return next([kind](const win16::Event& e) { return e.kind == kind; }, millis);
    }
    // Lets the backend handle whatever arrives within `millis`.
    void pump(int millis) {
        next([](const win16::Event&) { return false; }, millis);
    }

  private:
    e2e::NoUnexpectedXErrors checked_;
    std::unique_ptr<win16::Backend> backend_;
};

inline win16::SurfaceDescription surfaceRequest(const win16::Rect& frame, const std::string& cls,
                                                const std::string& title = "t") {
    win16::SurfaceDescription s;
    s.frame = frame;
    s.className = cls;
    s.title = title;
    return s;
}

// The fixture of the suites whose tests share a session: each suite starts its own.
class BackendTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_.start(); }
    static void TearDownTestSuite() { session_.reset(); }
    void SetUp() override { SESSION_OR_FAIL(session_); }
    Display* x() { return session_->display(); }

    // Creates, paints and shows a surface, and waits until the server shows it.
    Window showSurface(Harness& h, win16::SurfaceId id, const win16::SurfaceDescription& s,
                       win16::Pixel fill = 0x123456) {
        h.backend().createSurface(id, s);
        return reveal(h, id, s, fill);
    }
    // Shows and paints a surface already created, and waits until the server shows it.
    Window reveal(Harness& h, win16::SurfaceId id, const win16::SurfaceDescription& s,
                  win16::Pixel fill = 0x123456) {
        win16::Bitmap fb(s.frame.width(), s.frame.height(), fill);
        h.backend().showSurface(id, true);
        Window w = None;
        bool shown = e2e::eventually([&] {
            h.pump(10);
            std::vector<Window> found = e2e::findByClass(x(), s.className);
            w = found.empty() ? None : found.front();
            return w != None && e2e::viewable(x(), w);
        });
        EXPECT_TRUE(shown) << s.className;
        h.backend().present(id, fb, fb.bounds());
        h.pump(100);  // the map notification, and a correction of the placement if one is due
        return w;
    }

    static e2e::SuiteSession session_;
};

inline e2e::SuiteSession BackendTest::session_;

inline void fakeButton(Display* d, unsigned button) {
    XTestFakeButtonEvent(d, button, True, CurrentTime);
    XTestFakeButtonEvent(d, button, False, CurrentTime);
    XFlush(d);
}

}  // namespace e2e
