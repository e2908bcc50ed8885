// Where the dock lies and how many slots it has, for each screen edge and screen size.
#include <gtest/gtest.h>

#include <string>

#include "dock_run.h"

namespace dock_test {
namespace {

struct Screen {
    int width;
    int height;
    short dockSize;
};

struct Spelling {
    const char* value;  // nullptr: no "Position" key at all
    short position;
};

// The slot count is the longer side / 38 + 1, rounded down before adding: 640 / 38 gives 16, so
// 17. It is expected for all four edges, so a column on these screens has more slots than its
// height can show.
constexpr Screen kScreens[] = {{640, 480, 17}, {800, 600, 22}, {1024, 768, 27}};

// The first letter decides, in either case, and a word starting with no known letter falls back to
// the right edge, as does a missing key.
constexpr Spelling kSpellings[] = {
    {"Bottom", DOCK_BOTTOM}, {"bottom", DOCK_BOTTOM}, {"b", DOCK_BOTTOM},
    {"Top", DOCK_TOP},       {"t", DOCK_TOP},         {"Left", DOCK_LEFT},
    {"lEFT", DOCK_LEFT},     {"Right", DOCK_RIGHT},   {"Xylophone", DOCK_RIGHT},
    {"", DOCK_RIGHT},        {nullptr, DOCK_RIGHT},
};

// The outer window: the client band plus a 1-pixel border all round.
RECT ExpectedWindow(const Screen& s, short position) {
    switch (position) {
        case DOCK_BOTTOM:
            // On 640 x 480 this is y 442 to 482, so the last client row and the lower border lie
            // below the screen. The right edge does the same sideways, with x 602 to 642.
            return {0, s.height - 38, s.width + 2, s.height + 2};
        case DOCK_TOP:
            return {0, 0, s.width + 2, 40};
        case DOCK_LEFT:
            return {0, 0, 40, s.height + 2};
        default:
            return {s.width - 38, 0, s.width + 2, s.height + 2};
    }
}

// RECT has no comparison operator of its own; comparing text also makes a failure print both
// rectangles.
std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") - (" +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

class PlacementTest : public testing::TestWithParam<std::tuple<Screen, Spelling>> {};

TEST_P(PlacementTest, PlacesTheBandAlongItsEdge) {
    auto [screen, spelling] = GetParam();
    DockSetup setup;
    setup.width = screen.width;
    setup.height = screen.height;
    // The case without a Position key still gets a file with a [Main Options] section, so it
    // differs from the test that starts with no file at all.
    setup.ini = spelling.value ? std::string("[Main Options]\nPosition=") + spelling.value + "\n"
                               : std::string("[Main Options]\nMaxView=No\n");
    DockRun dock(setup);

    ASSERT_NE(hwndDock, nullptr);
    EXPECT_EQ(DockOptions.Position, spelling.position);
    EXPECT_EQ(DockOptions.DockSize, screen.dockSize);
    EXPECT_EQ(DockOptions.ScreenWidth, screen.width);
    EXPECT_EQ(DockOptions.ScreenHeight, screen.height);

    RECT window;
    GetWindowRect(hwndDock, &window);
    EXPECT_EQ(Describe(window), Describe(ExpectedWindow(screen, spelling.position)));

    RECT client;
    GetClientRect(hwndDock, &client);
    bool row = spelling.position == DOCK_TOP || spelling.position == DOCK_BOTTOM;
    // The client area spans the full screen along the edge; the 2 extra pixels in the window
    // rectangle are the borders.
    EXPECT_EQ(client.right - client.left, row ? screen.width : 38);
    EXPECT_EQ(client.bottom - client.top, row ? 38 : screen.height);

    auto surface = dock.DockSurfaceInfo();
    ASSERT_TRUE(surface);
    EXPECT_TRUE(surface->visible);
}

// Three screens with eleven spellings make 33 cases.
INSTANTIATE_TEST_SUITE_P(EdgesAndScreens, PlacementTest,
                         testing::Combine(testing::ValuesIn(kScreens),
                                          testing::ValuesIn(kSpellings)));

TEST(Placement, NoFileAtAllGivesARightDockWithSlotZeroOnly) {
    DockRun dock(DockSetup{});
    EXPECT_EQ(DockOptions.Position, DOCK_RIGHT);
    ASSERT_EQ(DockOptions.DockSize, 17);
    EXPECT_EQ(Slot[0].SlotType, SLOT_DOCKOPTIONS);
    for (int i = 1; i < DockOptions.DockSize; ++i) {
        EXPECT_EQ(Slot[i].SlotType, SLOT_EMPTY) << "slot " << i;
    }
    // This must come before anything that saves, since it shows that loading the defaults creates
    // no file.
    EXPECT_FALSE(std::filesystem::exists(dock.IniPath())) << "start-up writes nothing";
}

TEST(Placement, AHiddenOrMinimizedStartStillShowsTheDock) {
    for (int cmdShow : {SW_HIDE, SW_SHOWMINIMIZED, SW_MINIMIZE}) {
        DockSetup setup;
        setup.cmdShow = cmdShow;
        DockRun dock(setup);
        auto surface = dock.DockSurfaceInfo();
        ASSERT_TRUE(surface);
        EXPECT_TRUE(surface->visible) << "nCmdShow " << cmdShow;
        RECT window;
        GetWindowRect(hwndDock, &window);
        // 38 pixels of client area plus two borders: the dock must have its normal size, not
        // merely be visible.
        EXPECT_EQ(window.right - window.left, 40) << "nCmdShow " << cmdShow;
    }
}

}  // namespace
}  // namespace dock_test
