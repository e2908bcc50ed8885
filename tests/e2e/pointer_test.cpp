// The pointer on the X11 backend, driven through XTest: clicks at root points, grabs that
// deliver outside the window or are refused and broken, and the cursor's image.
// gtest and the platform first: Xlib's macros (None, Bool, Expose) would break them.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "win16.h"
// clang-format off
#include "backend_harness.h"
#include "x_cursor.h"
#include "x_session.h"
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
// clang-format on

namespace e2e {
namespace {

using namespace win16;

TEST_F(BackendTest, ClicksArriveWithRootPointsAndWheelIsIgnored) {
    Harness h(*session_);
    showSurface(h, 3, surfaceRequest(Rect::fromSize(100, 100, 80, 60), "Clicker"));
    XTestFakeMotionEvent(x(), 0, 130, 125, CurrentTime);
    fakeButton(x(), 4);  // wheel
    fakeButton(x(), 1);
    fakeButton(x(), 3);
    auto button = [](const Event& e) {
        return e.kind == EventKind::ButtonDown || e.kind == EventKind::ButtonUp;
    };
    struct Want {
        EventKind kind;
        int button;
    };
    for (Want want : {Want{EventKind::ButtonDown, 1}, Want{EventKind::ButtonUp, 1},
                      Want{EventKind::ButtonDown, 3}, Want{EventKind::ButtonUp, 3}}) {
        std::optional<Event> e = h.next(button);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->kind, want.kind);
        EXPECT_EQ(e->button, want.button);
        EXPECT_EQ(e->surface, 3u);
        EXPECT_EQ(e->point, (Point{130, 125}));
    }
}

TEST_F(BackendTest, GrabDeliversPointsOutsideTheWindow) {
    Harness h(*session_);
    showSurface(h, 8, surfaceRequest(Rect::fromSize(200, 200, 40, 40), "Grabber"));
    XTestFakeMotionEvent(x(), 0, 210, 210, CurrentTime);
    XFlush(x());
    h.pump(50);
    h.backend().grabPointer(8);
    XTestFakeMotionEvent(x(), 0, 20, 30, CurrentTime);
    XFlush(x());
    std::optional<Event> e = h.next([](const Event& e) {
        return e.kind == EventKind::PointerMove && e.point == Point{20, 30};
    });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->surface, 8u);
    h.backend().ungrabPointer();
}

TEST_F(BackendTest, GrabRefusedOrBrokenGivesCaptureLost) {
    Harness h(*session_);
    Window w = showSurface(h, 9, surfaceRequest(Rect::fromSize(200, 200, 40, 40), "Loser"));
    // Refused: another client holds the pointer.
    XGrabPointer(x(), session_->root(), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                 None, CurrentTime);
    XSync(x(), False);
    h.backend().grabPointer(9);
    std::optional<Event> refused = h.next(EventKind::CaptureLost, 5000);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->surface, 9u);
    XUngrabPointer(x(), CurrentTime);
    XSync(x(), False);

    // Broken: the window manager iconifies the window that holds the grab.
    h.backend().grabPointer(9);
    EXPECT_FALSE(h.next(EventKind::CaptureLost, 100).has_value()) << "the grab took";
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(x(), "WM_CHANGE_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = IconicState;
    XSendEvent(x(), session_->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(x());
    std::optional<Event> broken = h.next(EventKind::CaptureLost);
    ASSERT_TRUE(broken.has_value());
    EXPECT_EQ(broken->surface, 9u);
}

TEST_F(BackendTest, CursorImageBecomesTheWindowsCursor) {
    Harness h(*session_);
    showSurface(h, 10, surfaceRequest(Rect::fromSize(400, 100, 64, 64), "Cursor"));
    IconImage image;
    image.color = Bitmap(32, 32, 0);
    image.mask.assign(32 * 32, 1);
    image.hotspot = {7, 27};
    for (int i = 0; i < 32; ++i) {
        image.color.set(i, 4, rgb(255, 255, 255));  // a white row
        image.mask[static_cast<std::size_t>(4 * 32 + i)] = 0;
        image.mask[static_cast<std::size_t>(10 * 32 + i)] = 0;  // a black row
    }
    h.backend().setCursor(&image);
    XTestFakeMotionEvent(x(), 0, 420, 120, CurrentTime);
    XSync(x(), False);
    h.pump(20);
    XFixesCursorImage* shown = XFixesGetCursorImage(x());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->width, 32);
    EXPECT_EQ(shown->height, 32);
    EXPECT_EQ(shown->xhot, 7);
    EXPECT_EQ(shown->yhot, 27);
    auto at = [&](int px, int py) {
        return static_cast<unsigned long>(shown->pixels[py * shown->width + px]) & 0xFFFFFFFFu;
    };
    EXPECT_EQ(at(3, 4), 0xFFFFFFFFu);   // opaque white
    EXPECT_EQ(at(3, 10), 0xFF000000u);  // opaque black
    EXPECT_EQ(at(3, 20) >> 24, 0u);     // transparent
    XFree(shown);

    h.backend().setCursorVisible(false);
    XSync(x(), False);
    h.pump(20);
    shown = XFixesGetCursorImage(x());
    ASSERT_NE(shown, nullptr);
    bool anyVisible = false;
    for (int i = 0; i < shown->width * shown->height; ++i)
        anyVisible |= (shown->pixels[i] >> 24) != 0;
    EXPECT_FALSE(anyVisible);
    XFree(shown);
}

// Without a window manager, whose frames have cursors of their own, what the root shows is
// what a surface without a cursor would show.
class BareCursorTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { bare_.start({.windowManager = false}); }
    static void TearDownTestSuite() { bare_.reset(); }
    void SetUp() override { SESSION_OR_FAIL(bare_); }
    Display* x() { return bare_->display(); }
    static e2e::SuiteSession bare_;
};

e2e::SuiteSession BareCursorTest::bare_;

// The arrow is a surface's own cursor from the pointer's first coming to it, though nothing
// has chosen a cursor yet and the pointer has not moved since the surface appeared under it.
TEST_F(BareCursorTest, ThePointerOnANewSurfaceShowsTheArrow) {
    const Window root = DefaultRootWindow(x());
    const Cursor arrowCursor = XCreateFontCursor(x(), XC_left_ptr);
    const char nothing = 0;  // an empty root cursor, unlike any arrow
    const Pixmap blank = XCreateBitmapFromData(x(), root, &nothing, 1, 1);
    XColor black{};
    const Cursor rootCursor = XCreatePixmapCursor(x(), blank, blank, &black, &black, 0, 0);
    XFreePixmap(x(), blank);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.cursor = arrowCursor;
    const Window sample = XCreateWindow(x(), root, 500, 300, 60, 60, 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWOverrideRedirect | CWCursor, &a);
    XMapWindow(x(), sample);
    XDefineCursor(x(), root, rootCursor);
    XTestFakeMotionEvent(x(), 0, 520, 320, CurrentTime);
    XSync(x(), False);
    std::vector<unsigned long> arrow;
    ASSERT_TRUE(eventually([&] { return !(arrow = cursorPixels(x())).empty(); }));
    XDestroyWindow(x(), sample);
    XTestFakeMotionEvent(x(), 0, 420, 120, CurrentTime);  // where the surface will be
    XSync(x(), False);
    ASSERT_TRUE(eventually([&] { return cursorPixels(x()) != arrow; })) << "the root's own";

    {
        Harness h(*bare_);
        const SurfaceDescription wanted =
            surfaceRequest(Rect::fromSize(400, 100, 64, 64), "Arrowed");
        h.backend().createSurface(12, wanted);
        h.backend().showSurface(12, true);
        Bitmap fb(64, 64, 0x123456);
        h.backend().present(12, fb, fb.bounds());
        EXPECT_TRUE(eventually([&] {
            h.pump(20);
            return cursorPixels(x()) == arrow;
        }));
    }
    XUndefineCursor(x(), root);
    XFreeCursor(x(), rootCursor);
    XFreeCursor(x(), arrowCursor);
    XSync(x(), False);
}

}  // namespace
}  // namespace e2e
