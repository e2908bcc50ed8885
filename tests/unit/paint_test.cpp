/*
 * Drives painting from invalidation to the display. The tests mark areas of a window invalid, let
 * pump() deliver the paint messages, and let onIdle() present the changed rectangles to the
 * headless backend, whose surface image and record of presentations are then checked. That order
 * matters: pixels are drawn while messages run and reach the surface at the idle. The record of
 * presentations and the list of seen messages build up, so tests clear them before the step they
 * measure.
 */
#include "user/window_manager.h"
#include "user_fixture.h"

namespace win16::test {
namespace {

using PaintTest = UserTest;

TEST_F(PaintTest, BeginPaintTakesTheUpdateRegionClippedToTheClientArea) {
    registerClass("c");
    HWND h = popup("c", 0, 0, 40, 202);  // client 38 x 200
    pump();
    // Inside the client area `outside` shrinks to {30, 190, 38, 200}; its bounding box with the
    // two slots is {0, 38, 38, 200}, the rcPaint expected below.
    RECT slot1{0, 38, 38, 76}, slot3{0, 114, 38, 152}, outside{30, 190, 90, 260};
    InvalidateRect(h, &slot1, FALSE);
    InvalidateRect(h, &slot3, TRUE);
    InvalidateRect(h, &outside, FALSE);
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    EXPECT_EQ(ps.rcPaint.left, 0);
    EXPECT_EQ(ps.rcPaint.top, 38);
    EXPECT_EQ(ps.rcPaint.right, 38);
    EXPECT_EQ(ps.rcPaint.bottom, 200);
    // One of the three calls asked for an erase, and that is enough to set the flag for the whole
    // paint.
    EXPECT_TRUE(ps.fErase) << "a class without a brush leaves the erase to the program";
    EndPaint(h, &ps);
    EXPECT_TRUE(pump().empty()) << "the region is valid again";

    BeginPaint(h, &ps);
    EXPECT_EQ(ps.rcPaint.right - ps.rcPaint.left, 0);
    EXPECT_FALSE(ps.fErase);
    EndPaint(h, &ps);
}

TEST_F(PaintTest, UpdateWindowPaintsAtOnceOnlyWhenSomethingIsInvalid) {
    registerClass("c");
    HWND h = popup("c", 0, 0, 40, 40);
    // Nothing has been pumped since the window was created, so its first paint is still due.
    UpdateWindow(h);
    EXPECT_EQ(messagesTo(h).back(), WM_PAINT);
    seen.clear();
    UpdateWindow(h);
    EXPECT_TRUE(seen.empty());
}

TEST_F(PaintTest, DrawTargetsPlaceWindowsInTheirTopLevelFramebuffer) {
    registerClass("c");
    HWND top = CreateWindow("c", "", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 200, 120, nullptr,
                            nullptr, nullptr, nullptr);
    HWND child = CreateWindow("c", "", WS_CHILD | WS_BORDER | WS_VISIBLE, 190, 5, 30, 30, top,
                              nullptr, nullptr, nullptr);
    WindowManager& wm = platform->windows();
    auto t = wm.drawTarget(toValue(top), DcKind::Client, nullptr);
    ASSERT_TRUE(t);
    // Origins count from the top-level window's corner, so its screen position of 10, 10 plays no
    // part.
    EXPECT_EQ(t->origin, (Point{1, 20})) << "caption and thin border put the client here";
    EXPECT_EQ(t->clip.bounds(), (Rect{1, 20, 199, 119}));

    auto c = wm.drawTarget(toValue(child), DcKind::Client, nullptr);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->bitmap, t->bitmap);
    EXPECT_EQ(c->surface, toValue(top));
    // The parent's client origin, the child's position and its one-pixel border add up: 1 + 190 +
    // 1 = 192 and 20 + 5 + 1 = 26.
    EXPECT_EQ(c->origin, (Point{192, 26}));
    // The child's client is 28 x 28 and would reach 220 on the right; the parent's client ends at
    // 199.
    EXPECT_EQ(c->clip.bounds(), (Rect{192, 26, 199, 54})) << "clipped to the parent's client";

    // The update region is in the child's client coordinates and moves by its origin: 0..5 becomes
    // 192..197 across and 26..31 down.
    Region update;
    update.add({0, 0, 5, 5});
    auto p = wm.drawTarget(toValue(child), DcKind::Paint, &update);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->clip.bounds(), (Rect{192, 26, 197, 31}));

    ShowWindow(child, SW_HIDE);
    // A hidden window still has a target, with nothing to draw on; a destroyed one, here through
    // its parent, has none.
    EXPECT_TRUE(wm.drawTarget(toValue(child), DcKind::Client, nullptr)->clip.empty());
    DestroyWindow(top);
    EXPECT_FALSE(wm.drawTarget(toValue(child), DcKind::Window, nullptr));
}

TEST_F(PaintTest, EraseUsesTheClassBrushAndOnlyChangedSquaresReachTheDisplay) {
    registerClass("c", 0, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    HWND h = popup("c", 0, 0, 642, 40);
    pump();
    platform->onIdle();
    const Pixel grey = rgb(192, 192, 192), black = rgb(0, 0, 0);
    std::optional<Bitmap> shown = headless->surfaceImage(toValue(h));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->at(0, 0), black);
    EXPECT_EQ(shown->at(641, 39), black);
    EXPECT_EQ(shown->at(1, 1), grey);
    EXPECT_EQ(shown->at(640, 38), grey);
    ASSERT_EQ(headless->presented().rects.size(), 1u) << "a shown window is presented whole";
    EXPECT_EQ(headless->presented().rects[0].second, (Rect{0, 0, 642, 40}));

    HDC dc = GetDC(h);
    RECT all{0, 0, 640, 38};
    // With the client black, any grey seen later must come from an erase.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(h, dc);
    RECT slot2{76, 0, 114, 38}, slot4{152, 0, 190, 38};
    InvalidateRect(h, &slot4, FALSE);
    pump();
    platform->onIdle();
    // Slot 4 has been painted and presented by now; forgetting that leaves slot 2 as the one
    // recorded rectangle.
    headless->resetPresented();
    InvalidateRect(h, &slot2, TRUE);
    pump();
    platform->onIdle();
    shown = headless->surfaceImage(toValue(h));
    EXPECT_EQ(shown->at(77, 1), grey);
    EXPECT_EQ(shown->at(114, 38), grey);
    EXPECT_EQ(shown->at(76, 1), black) << "left of the erased square";
    EXPECT_EQ(shown->at(153, 1), black) << "invalidated without erase";
    ASSERT_EQ(headless->presented().rects.size(), 1u);
    // The border shifts client 76, 0 to 77, 1 in the window, so the last erased pixel is 114, 38.
    EXPECT_EQ(headless->presented().rects[0].second, Rect::fromSize(77, 1, 38, 38));
}

// A drag step draws two overlapping squares; each reaches the display once, as drawn.
TEST_F(PaintTest, DirtySquaresArePresentedSeparatelyOnce) {
    registerClass("c");
    HWND h = popup("c", 0, 0, 642, 40);
    pump();
    platform->onIdle();
    headless->resetPresented();
    WindowManager& wm = platform->windows();
    wm.markDirty(toValue(h), Rect::fromSize(100, 0, 38, 38));
    wm.markDirty(toValue(h), Rect::fromSize(110, 1, 38, 38));
    wm.markDirty(toValue(h), Rect::fromSize(120, 2, 10, 10));   // inside the second
    wm.markDirty(toValue(h), Rect::fromSize(630, 30, 38, 38));  // cut at the window's edge
    platform->onIdle();
    PresentStats stats = headless->presented();
    // Overlapping rectangles are not merged into their bounding box; one that lies wholly inside
    // another adds nothing.
    ASSERT_EQ(stats.rects.size(), 3u);
    EXPECT_EQ(stats.rects[0].second, Rect::fromSize(100, 0, 38, 38));
    EXPECT_EQ(stats.rects[1].second, Rect::fromSize(110, 1, 38, 38));
    EXPECT_EQ(stats.rects[2].second, (Rect{630, 30, 642, 40}));
    headless->resetPresented();
    platform->onIdle();
    EXPECT_EQ(headless->presented().count, 0);

    Event expose;
    expose.kind = EventKind::Expose;
    expose.surface = toValue(h);
    expose.rect = {0, 0, 5, 5};
    // The framebuffer still holds the pixels, so the exposed part is presented again without a
    // WM_PAINT.
    headless->inject(expose);
    EXPECT_TRUE(pump().empty()) << "an expose needs no repaint by the program";
    platform->onIdle();
    ASSERT_EQ(headless->presented().rects.size(), 1u);
    EXPECT_EQ(headless->presented().rects[0].second, (Rect{0, 0, 5, 5}));
}

TEST_F(PaintTest, ChildrenUnderAPaintedParentRepaintAfterIt) {
    registerClass("c");
    HWND top = popup("c", 0, 0, 100, 100);
    HWND child = CreateWindow("c", "", WS_CHILD | WS_BORDER | WS_VISIBLE, 10, 10, 20, 20, top,
                              nullptr, nullptr, nullptr);
    pump();
    seen.clear();
    RECT r{0, 0, 15, 15};  // covers the child's corner
    InvalidateRect(top, &r, TRUE);
    std::vector<MSG> got = pump();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].hwnd, top);
    EXPECT_EQ(got[1].hwnd, child);
    EXPECT_EQ(got[1].message, WM_PAINT);
    auto target = platform->windows().drawTarget(toValue(child), DcKind::Window, nullptr);
    // The child sits at 10, 10 in a client that starts at 1, 1. Erasing the parent painted over
    // this corner, so black here shows that the child drew its border afterwards.
    EXPECT_EQ(target->bitmap->at(11, 11), rgb(0, 0, 0)) << "the child's border is back";
}

}  // namespace
}  // namespace win16::test
