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

TEST_F(PaintTest, BorderIsDrawnAndDirtySquaresArePresentedSeparatelyWhenIdle) {
    registerClass("c");
    HWND h = popup("c", 0, 0, 642, 40);
    MSG msg;
    PostQuitMessage(0);
    GetMessage(&msg, nullptr, 0, 0);
    WindowManager& wm = platform->windows();
    auto t = wm.drawTarget(toValue(h), DcKind::Window, nullptr);
    EXPECT_EQ(t->bitmap->at(0, 0), rgb(0, 0, 0));
    EXPECT_EQ(t->bitmap->at(641, 39), rgb(0, 0, 0));
    pump();
    platform->onIdle();
    ASSERT_FALSE(fake->presents.empty()) << "a shown window is presented whole";
    EXPECT_EQ(fake->presents.back().second, (Rect{0, 0, 642, 40}));

    fake->presents.clear();
    wm.markDirty(toValue(h), Rect::fromSize(100, 0, 38, 38));
    wm.markDirty(toValue(h), Rect::fromSize(110, 1, 38, 38));
    wm.markDirty(toValue(h), Rect::fromSize(120, 2, 10, 10));  // inside the second
    platform->onIdle();
    ASSERT_EQ(fake->presents.size(), 2u);
    EXPECT_EQ(fake->presents[0].second, Rect::fromSize(100, 0, 38, 38));
    EXPECT_EQ(fake->presents[1].second, Rect::fromSize(110, 1, 38, 38));
    fake->presents.clear();
    platform->onIdle();
    EXPECT_TRUE(fake->presents.empty());

    Event expose;
    expose.kind = EventKind::Expose;
    expose.surface = toValue(h);
    expose.rect = {0, 0, 5, 5};
    fake->events.push_back(expose);
    EXPECT_TRUE(pump().empty()) << "an expose needs no repaint by the program";
    platform->onIdle();
    ASSERT_EQ(fake->presents.size(), 1u);
    EXPECT_EQ(fake->presents[0].second, (Rect{0, 0, 5, 5}));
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
    fake->pointer(EventKind::ButtonDown, 20, 20, 1);
    fake->pointer(EventKind::ButtonUp, 20, 20, 1);
    pump();
    fake->clock_.advance(c.gap);
    fake->pointer(EventKind::ButtonDown, 20 + c.dx, 20, 1);
    fake->pointer(EventKind::ButtonUp, 20 + c.dx, 20, 1);
    fake->pointer(EventKind::ButtonDown, 20 + c.dx, 20, 1);  // a third press starts over
    pump();
    std::vector<UINT> got = messagesTo(h);
    std::erase_if(got, [](UINT m) { return m == WM_PAINT || m == WM_CREATE; });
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
    EXPECT_EQ(fake->grabbed, toValue(dock));
    fake->pointer(EventKind::PointerMove, 50, 30);
    pump();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hwnd, dock);
    EXPECT_EQ(GET_X_LPARAM(seen[0].lParam), 50 - 603);
    EXPECT_EQ(GET_Y_LPARAM(seen[0].lParam), 29);

    Event lost;
    lost.kind = EventKind::CaptureLost;
    fake->events.push_back(lost);
    fake->pointer(EventKind::ButtonDown, 50, 30, 1);
    pump();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(seen.back().hwnd, other);
    EXPECT_EQ(seen.back().message, WM_LBUTTONDOWN);
    EXPECT_EQ(seen.back().wParam, MK_LBUTTON);
    EXPECT_EQ(seen.back().lParam, MAKELPARAM(49, 29));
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
    fake->pointer(EventKind::ButtonDown, 50, 50, 1);
    fake->pointer(EventKind::ButtonDown, 15, 15, 1);  // on the child of the disabled window
    Event key;
    key.kind = EventKind::KeyDown;
    key.key = VK_SPACE;
    fake->events.push_back(key);
    pump();
    for (const Seen& s : seen) EXPECT_LT(s.message, WM_KEYDOWN) << s.message;

    EXPECT_TRUE(EnableWindow(h, TRUE));
    seen.clear();
    fake->pointer(EventKind::ButtonDown, 15, 15, 1);
    pump();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().hwnd, child);
    EXPECT_EQ(seen.back().lParam, MAKELPARAM(4, 4));
}

}  // namespace
}  // namespace win16::test
