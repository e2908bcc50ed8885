#include "user/window_manager.h"
#include "user_fixture.h"

namespace win16::test {
namespace {

using PaintTest = UserTest;

TEST_F(PaintTest, BeginPaintTakesTheUpdateRegionClippedToTheClientArea) {
    registerClass("c");
    HWND h = popup("c", 0, 0, 40, 202);  // client 38 x 200
    pump();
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
    EXPECT_EQ(t->origin, (Point{1, 20})) << "caption and thin border put the client here";
    EXPECT_EQ(t->clip.bounds(), (Rect{1, 20, 199, 119}));

    auto c = wm.drawTarget(toValue(child), DcKind::Client, nullptr);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->bitmap, t->bitmap);
    EXPECT_EQ(c->surface, toValue(top));
    EXPECT_EQ(c->origin, (Point{192, 26}));
    EXPECT_EQ(c->clip.bounds(), (Rect{192, 26, 199, 54})) << "clipped to the parent's client";

    Region update;
    update.add({0, 0, 5, 5});
    auto p = wm.drawTarget(toValue(child), DcKind::Paint, &update);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->clip.bounds(), (Rect{192, 26, 197, 31}));

    ShowWindow(child, SW_HIDE);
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
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(h, dc);
    RECT slot2{76, 0, 114, 38}, slot4{152, 0, 190, 38};
    InvalidateRect(h, &slot4, FALSE);
    pump();
    platform->onIdle();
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
    EXPECT_EQ(target->bitmap->at(11, 11), rgb(0, 0, 0)) << "the child's border is back";
}

struct ClickCase {
    const char* name;
    UINT classStyle;
    Millis gap;
    int dx;
    std::vector<UINT> expected;
};

class DoubleClickTest : public UserTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(DoubleClickTest, SecondPressBecomesADoubleClickOnlyWhenCloseEnough) {
    const ClickCase& c = GetParam();
    registerClass("c", c.classStyle);
    HWND h = popup("c", 0, 0, 100, 100);
    pump();
    pointer(EventKind::ButtonDown, 20, 20, 1);
    pointer(EventKind::ButtonUp, 20, 20, 1);
    pump();
    headless->advanceClock(c.gap);
    pointer(EventKind::ButtonDown, 20 + c.dx, 20, 1);
    pointer(EventKind::ButtonUp, 20 + c.dx, 20, 1);
    pointer(EventKind::ButtonDown, 20 + c.dx, 20, 1);  // a third press starts over
    pump();
    std::vector<UINT> got = messagesTo(h);
    std::erase_if(got, [](UINT m) { return m == WM_PAINT || m == WM_CREATE || m == WM_SETCURSOR; });
    EXPECT_EQ(got, c.expected);
}

const int kMs = Settings{}.doubleClickMillis;
const int kDist = Settings{}.doubleClickDistance;

INSTANTIATE_TEST_SUITE_P(
    Input, DoubleClickTest,
    ::testing::Values(
        ClickCase{"Quick",
                  CS_DBLCLKS,
                  kMs,
                  kDist,
                  {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN}},
        ClickCase{"TooLate",
                  CS_DBLCLKS,
                  kMs + 1,
                  0,
                  {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}},
        ClickCase{"TooFar",
                  CS_DBLCLKS,
                  10,
                  kDist + 1,
                  {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}},
        ClickCase{"ClassWithoutDoubleClicks",
                  0,
                  10,
                  0,
                  {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaintTest, CaptureRoutesThePointerWithNegativeClientCoordinates) {
    registerClass("c");
    HWND dock = popup("c", 602, 0, 40, 482);
    HWND other = popup("c", 0, 0, 100, 100);
    pump();
    seen.clear();
    SetCapture(dock);
    EXPECT_EQ(headless->pointer().grab, toValue(dock));
    pointer(EventKind::PointerMove, 50, 30);
    pump();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hwnd, dock);
    EXPECT_EQ(GET_X_LPARAM(seen[0].lParam), 50 - 603);
    EXPECT_EQ(GET_Y_LPARAM(seen[0].lParam), 29);

    Event lost;
    lost.kind = EventKind::CaptureLost;
    headless->inject(lost);
    pointer(EventKind::ButtonDown, 50, 30, 1);
    pump();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(seen.back().hwnd, other);
    EXPECT_EQ(seen.back().message, WM_LBUTTONDOWN);
    EXPECT_EQ(seen.back().wParam, MK_LBUTTON);
    EXPECT_EQ(seen.back().lParam, MAKELPARAM(49, 29));
}

TEST_F(PaintTest, TheClassCursorComesBackOutsideACapture) {
    const HCURSOR classCursor = fromValue<HCURSOR>(0x70010001u);
    const HCURSOR programCursor = fromValue<HCURSOR>(0x70010002u);
    registerClass("c", 0, nullptr, classCursor);
    HWND h = popup("c", 0, 0, 100, 100);
    pump();
    SetCapture(h);
    SetCursor(programCursor);
    pointer(EventKind::PointerMove, 10, 10);
    pump();
    EXPECT_EQ(SetCursor(programCursor), programCursor) << "a capture keeps the program's cursor";
    ReleaseCapture();
    pointer(EventKind::PointerMove, 12, 10);
    pump();
    EXPECT_EQ(SetCursor(programCursor), classCursor);
}

TEST_F(PaintTest, DisabledWindowsGetNoInput) {
    registerClass("c");
    HWND h = popup("c", 0, 0, 100, 100);
    HWND child =
        CreateWindow("c", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, h, nullptr, nullptr, nullptr);
    SetFocus(child);
    pump();
    EXPECT_FALSE(EnableWindow(h, FALSE));
    EXPECT_FALSE(IsWindowEnabled(h));
    EXPECT_TRUE(IsWindowEnabled(child));
    seen.clear();
    pointer(EventKind::ButtonDown, 50, 50, 1);
    pointer(EventKind::ButtonDown, 15, 15, 1);  // on the child of the disabled window
    Event key;
    key.kind = EventKind::KeyDown;
    key.key = VK_SPACE;
    headless->inject(key);
    pump();
    for (const Seen& s : seen) EXPECT_LT(s.message, WM_KEYDOWN) << s.message;

    EXPECT_TRUE(EnableWindow(h, TRUE));
    seen.clear();
    pointer(EventKind::ButtonDown, 15, 15, 1);
    pump();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().hwnd, child);
    EXPECT_EQ(seen.back().lParam, MAKELPARAM(4, 4));
}

}  // namespace
}  // namespace win16::test
