// Another X client's window seen and moved through the platform's calls, with openbox
// framing it: the active window, its outer rectangle, a move to negative coordinates and
// back, and the window under a point.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "core/platform.h"
#include "core/settings.h"
#include "unexpected_x_errors.h"
#include "win16.h"
#include "x11_backend.h"
// clang-format off
#include "session_backend.h"
#include "x_session.h"
#include <X11/Xutil.h>
// clang-format on

namespace {

using win16::Platform;
using win16::Settings;

// A program's window with a child window inside, on the test's own connection.
class OtherProgram {
  public:
    explicit OtherProgram(Display* display, unsigned border = 0) : display_(display) {
        Window root = DefaultRootWindow(display);
        top_ = XCreateSimpleWindow(display, root, 120, 90, 300, 200, border, 0, 0xFFFFFF);
        XClassHint hint{const_cast<char*>("other"), const_cast<char*>("OtherProgram")};
        XSetClassHint(display, top_, &hint);
        XStoreName(display, top_, "other program");
        child_ = XCreateSimpleWindow(display, top_, 20, 30, 100, 80, 0, 0, 0x808080);
        XMapWindow(display, child_);
        XMapWindow(display, top_);
        XFlush(display);
    }
    ~OtherProgram() {
        XDestroyWindow(display_, top_);
        XFlush(display_);
    }
    Window top() const { return top_; }

  private:
    Display* display_;
    Window top_;
    Window child_;
};

// The rectangle starts as zeros, so a call that fills in nothing yields an empty one; the test of
// a vanished window polls for that.
RECT rectOf(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

// A RECT's right and bottom lie one past the last pixel: left 120 with width 300 matches right
// 420.
bool same(const RECT& a, const e2e::Geometry& g) {
    return a.left == g.x && a.top == g.y && a.right - a.left == g.width &&
           a.bottom - a.top == g.height;
}

// The handle GetActiveWindow gives for `top` once openbox names it active, not the window a
// test before left active; null when it never does.
HWND handleOnceActive(Display* display, Window top) {
    HWND active = nullptr;
    e2e::eventually([&] {
        if (e2e::activeWindow(display) != top) return false;
        active = GetActiveWindow();
        return active != nullptr;
    });
    return active;
}

// The window's rectangle once its corner is at (left, top), or as it is after 3 s.
RECT rectOnceAt(HWND hwnd, int left, int top) {
    RECT r{};
    e2e::eventually(
        [&] {
            r = rectOf(hwnd);
            return r.left == left && r.top == top;
        },
        3000);
    return r;
}

using ForeignGeometryE2e = e2e::PlatformSuite;

TEST_F(ForeignGeometryE2e, AnotherClientsWindowIsFoundReadMovedAndHitByAPoint) {
    OtherProgram other(x());
    HWND active = handleOnceActive(x(), other.top());
    ASSERT_NE(active, nullptr) << "openbox never made the new window active";
    EXPECT_TRUE(IsWindow(active)) << "another client's window is a window";
    EXPECT_EQ(GetParent(active), nullptr);

    // What the user sees: the frame openbox drew around the client.
    RECT r = rectOf(active);
    e2e::Geometry frame = e2e::frameGeometry(x(), other.top());
    EXPECT_TRUE(same(r, frame)) << r.left << "," << r.top << " " << r.right - r.left << "x"
                                << r.bottom - r.top << " vs frame " << frame.x << "," << frame.y
                                << " " << frame.width << "x" << frame.height;
    e2e::Geometry client = e2e::rootGeometry(x(), other.top());
    EXPECT_LE(r.left, client.x);
    EXPECT_LT(r.top, client.y);  // the title bar

    // Partly off the screen's top left, then back where it was.
    int w = r.right - r.left, h = r.bottom - r.top;
    ASSERT_TRUE(SetWindowPos(active, HWND_NOTOPMOST, -40, -30, w, h, SWP_NOZORDER));
    RECT moved = rectOnceAt(active, -40, -30);
    EXPECT_EQ(moved.left, -40);
    EXPECT_EQ(moved.top, -30);
    EXPECT_EQ(moved.right - moved.left, w);
    EXPECT_EQ(moved.bottom - moved.top, h);
    EXPECT_TRUE(same(moved, e2e::frameGeometry(x(), other.top())));

    ASSERT_TRUE(SetWindowPos(active, HWND_NOTOPMOST, r.left, r.top, w, h, SWP_NOZORDER));
    RECT back{};
    EXPECT_TRUE(e2e::eventually(
        [&] {
            back = rectOf(active);
            return back.left == r.left && back.top == r.top && back.right == r.right &&
                   back.bottom == r.bottom;
        },
        3000))
        << back.left << "," << back.top << " " << back.right << "," << back.bottom;

    // Over its child window, over its title bar, and over the bare desktop.
    e2e::Geometry inner = e2e::rootGeometry(x(), other.top());
    EXPECT_EQ(WindowFromPoint(POINT{inner.x + 30, inner.y + 40}), active);
    EXPECT_EQ(WindowFromPoint(POINT{(r.left + r.right) / 2, r.top + 2}), active);
    EXPECT_EQ(WindowFromPoint(POINT{r.right + 50, r.bottom + 50}), GetDesktopWindow());
}

// A client that had a border of its own before openbox framed it (as xterm has) is placed
// by its frame all the same.
TEST_F(ForeignGeometryE2e, AClientWithABorderOfItsOwnIsPlacedByItsFrame) {
    OtherProgram other(x(), 4);
    HWND active = handleOnceActive(x(), other.top());
    ASSERT_NE(active, nullptr) << "openbox never made the new window active";
    RECT r = rectOf(active);
    int w = r.right - r.left, h = r.bottom - r.top;
    ASSERT_TRUE(SetWindowPos(active, HWND_NOTOPMOST, 60, 70, w, h, SWP_NOZORDER));
    RECT moved = rectOnceAt(active, 60, 70);
    EXPECT_EQ(moved.left, 60);
    EXPECT_EQ(moved.top, 70);
    EXPECT_TRUE(same(moved, e2e::frameGeometry(x(), other.top())));
    EXPECT_EQ(moved.right - moved.left, w);
    EXPECT_EQ(moved.bottom - moved.top, h);
}

TEST_F(ForeignGeometryE2e, AWindowThatWentAwayFailsCleanly) {
    HWND gone = nullptr;
    {
        OtherProgram other(x());
        gone = handleOnceActive(x(), other.top());
        ASSERT_NE(gone, nullptr);
        EXPECT_TRUE(IsWindow(gone));
    }
    XSync(x(), False);
    EXPECT_TRUE(e2e::eventually([&] { return !IsWindow(gone); }, 3000));
    EXPECT_EQ(rectOf(gone).right, 0);
    EXPECT_FALSE(SetWindowPos(gone, HWND_TOP, 0, 0, 50, 50, 0));
    EXPECT_EQ(GetParent(gone), nullptr);
}

}  // namespace
