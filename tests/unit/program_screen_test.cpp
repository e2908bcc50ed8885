// The display as the program sees it: the primary monitor's corner at (0, 0), the screen its
// size, and at scale N every program pixel an N x N square of the display's.
#include "backend/program_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "user_fixture.h"

namespace win16::test {
namespace {

// An 800 x 600 monitor on the left of the 1024 x 768 primary.
Settings twoMonitors(const char* primary) {
    Settings s;
    s.headlessMonitors = {{"LEFT", {0, 0, 800, 600}}, {"RIGHT", {800, 0, 1824, 768}}};
    s.monitor = primary;
    return s;
}

// The last mouse move a window of the test heard.
std::optional<Seen> lastMove(const std::vector<Seen>& seen) {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
        if (it->message == WM_MOUSEMOVE) return *it;
    return std::nullopt;
}

Settings scaled(int n, int width, int height) {
    Settings s;
    s.headlessScreen = {width, height};
    s.scale = n;
    return s;
}

class PrimaryOnTheRight : public UserTest {
  protected:
    PrimaryOnTheRight() : UserTest(twoMonitors("RIGHT")) {}
};

// The program places windows at 0,0-based coordinates and they land on the primary; the left
// monitor lies at negative x, for its own windows and for other programs' alike.
TEST_F(PrimaryOnTheRight, EveryRectangleAndPointIsInThePrimarysCoordinates) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    registerClass("Mon");
    HWND onPrimary = popup("Mon", 986, 0, 40, 770);
    HWND onLeft = popup("Mon", -800, 100, 200, 100);
    EXPECT_EQ(surface(onPrimary).frame, (Rect{1786, 0, 1826, 770}));
    EXPECT_EQ(surface(onLeft).frame, (Rect{0, 100, 200, 200}));

    pointer(EventKind::PointerMove, 10, 110);  // display pixels, on the left monitor
    pump();
    std::optional<Seen> move = lastMove(seen);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->hwnd, onLeft);
    EXPECT_EQ(move->lParam, MAKELPARAM(9, 9));  // inside the 1-pixel border

    std::uint64_t other = headless->otherPrograms().addWindow(
        ForeignWindowDescription{"Other", "other", Rect{100, 50, 500, 350}, 0, true, false});
    HWND hwndOther = WindowFromPoint(POINT{-600, 100});
    RECT rc{};
    GetWindowRect(hwndOther, &rc);
    EXPECT_EQ((Rect{rc.left, rc.top, rc.right, rc.bottom}), (Rect{-700, 50, -300, 350}));
    SetWindowPos(hwndOther, nullptr, -700, 50, 400, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(headless->otherPrograms().window(other)->frame, (Rect{100, 50, 500, 350}))
        << "a rectangle read and given back leaves the window where it was";
}

struct PrimaryCase {
    const char* wanted;
    int originX;
    Size screen;
};

TEST(ProgramScreen, ThePrimaryIsTheOneTheSettingNamesElseTheFirst) {
    const PrimaryCase cases[] = {
        {"", 0, {800, 600}},  {"RIGHT", 800, {1024, 768}}, {"1", 800, {1024, 768}},
        {"0", 0, {800, 600}}, {"2", 0, {800, 600}},        {"HDMI-9", 0, {800, 600}},
    };
    for (const PrimaryCase& c : cases) {
        Settings s = twoMonitors(c.wanted);
        std::string error;
        ProgramScreen screen(HeadlessBackend::create(headlessOptions(s), error), s.monitor,
                             s.scale);
        EXPECT_EQ(screen.mapping().origin(), (Point{c.originX, 0})) << c.wanted;
        EXPECT_EQ(screen.screenSize(), c.screen) << c.wanted;
    }
}

class DisplayChange : public UserTest {
  protected:
    DisplayChange() : UserTest(twoMonitors("")) {}

    std::vector<Seen> displayChanges() const {
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (s.message == WM_DISPLAYCHANGE) out.push_back(s);
        return out;
    }
};

// Each top-level window hears one WM_DISPLAYCHANGE per change, with the new primary's size;
// windows stay where they are on the display, and the program reads them where that now is.
TEST_F(DisplayChange, EveryTopLevelWindowHearsTheNewPrimaryOnce) {
    registerClass("Mon");
    HWND first = popup("Mon", 10, 20, 100, 50);
    HWND second = popup("Mon", 200, 20, 100, 50);
    HWND child = CreateWindow("Mon", "c", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, first, nullptr,
                              nullptr, nullptr);
    HWND hidden = popup("Mon", 300, 20, 100, 50, 0);
    pump();
    seen.clear();

    // The left monitor is unplugged: the one on the right becomes the first and so primary.
    headless->setMonitors({{"RIGHT", {800, 0, 1824, 768}}});
    pump();
    std::vector<Seen> changes = displayChanges();
    ASSERT_EQ(changes.size(), 3u);
    for (const Seen& s : changes) {
        EXPECT_NE(s.hwnd, child);
        EXPECT_EQ(s.wParam, 32u);
        EXPECT_EQ(s.lParam, MAKELPARAM(1024, 768));
    }
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    RECT rc{};
    GetWindowRect(first, &rc);
    EXPECT_EQ((Rect{rc.left, rc.top, rc.right, rc.bottom}), (Rect{-790, 20, -690, 70}));
    EXPECT_EQ(surface(first).frame, (Rect{10, 20, 110, 70}));
    SetWindowPos(second, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(surface(second).frame, (Rect{800, 0, 900, 50}));
    (void)hidden;

    seen.clear();
    headless->setMonitors({{"RIGHT", {800, 0, 1824, 768}}, {"LEFT", {0, 0, 800, 600}}});
    pump();
    EXPECT_EQ(displayChanges().size(), 3u) << "a change that keeps the primary is still a change";
}

class Scale2 : public UserTest {
  protected:
    Scale2() : UserTest(scaled(2, 1280, 960)) {}
};

// The program sees half the display's pixels; each of its pixels shows as a 2 x 2 square,
// and input comes back divided.
TEST_F(Scale2, SurfacesShowEveryPixelAsASquareAndInputIsDivided) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    registerClass("Big", 0, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HWND w = popup("Big", 10, 20, 30, 40);
    pump();
    platform->onIdle();
    EXPECT_EQ(surface(w).frame, (Rect{20, 40, 80, 120}));
    HDC hdc = GetDC(w);
    RECT dot{0, 0, 1, 1};
    FillRect(hdc, &dot, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(w, hdc);
    platform->onIdle();
    std::optional<Bitmap> image = headless->surfaceImage(toValue(w));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), 60);
    ASSERT_EQ(image->height(), 80);
    for (auto [x, y] : {std::pair{2, 2}, {3, 2}, {2, 3}, {3, 3}})
        EXPECT_EQ(image->at(x, y), rgb(0, 0, 0)) << x << "," << y;
    EXPECT_EQ(image->at(4, 2), rgb(255, 255, 255));
    EXPECT_EQ(image->at(0, 0), image->at(1, 1)) << "the border, doubled";

    seen.clear();
    pointer(EventKind::PointerMove, 25, 45);  // program (12, 22): client (1, 1)
    pump();
    std::optional<Seen> move = lastMove(seen);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->lParam, MAKELPARAM(1, 1));

    IconImage cursor{Bitmap(2, 1, rgb(0, 0, 255)), {0, 1}, {1, 0}};
    platform->backend().setCursor(&cursor);
    PointerState shown = headless->pointer();
    ASSERT_TRUE(shown.cursor);
    EXPECT_EQ(shown.cursor->color.width(), 4);
    EXPECT_EQ(shown.cursor->mask, (std::vector<std::uint8_t>{0, 0, 1, 1, 0, 0, 1, 1}));
    EXPECT_EQ(shown.cursor->hotspot, (Point{3, 1}));
}

}  // namespace
}  // namespace win16::test
