// Point-to-slot mapping and the off-dock test of a dragged slot.
#include <gtest/gtest.h>

#include "pellamor.h"

namespace {

struct HitCase {
    short Position;
    short X;
    short Y;
    short Expected;
};

class FindSlotHitTest : public testing::TestWithParam<HitCase> {};

TEST_P(FindSlotHitTest, MapsTheAlongDockCoordinate) {
    const HitCase& c = GetParam();
    EXPECT_EQ(FindSlotHit(c.Position, c.X, c.Y), c.Expected)
        << "position " << c.Position << " at (" << c.X << ", " << c.Y << ")";
}

INSTANTIATE_TEST_SUITE_P(Table, FindSlotHitTest,
                         testing::Values(
                             // A row uses x alone, whatever y is.
                             HitCase{DOCK_TOP, 0, 0, 0}, HitCase{DOCK_TOP, 37, 500, 0},
                             HitCase{DOCK_TOP, 38, 0, 1}, HitCase{DOCK_TOP, 75, -300, 1},
                             HitCase{DOCK_TOP, 76, 37, 2}, HitCase{DOCK_BOTTOM, 639, 0, 16},
                             // A column uses y alone.
                             HitCase{DOCK_LEFT, 500, 75, 1}, HitCase{DOCK_RIGHT, 0, 76, 2},
                             HitCase{DOCK_RIGHT, 1000, 37, 0}, HitCase{DOCK_LEFT, 0, 479, 12},
                             // Division truncates toward zero, so slot 0 reaches back to -37.
                             HitCase{DOCK_BOTTOM, -1, 0, 0}, HitCase{DOCK_BOTTOM, -37, 0, 0},
                             HitCase{DOCK_BOTTOM, -38, 0, -1}, HitCase{DOCK_BOTTOM, -39, 0, -1},
                             HitCase{DOCK_BOTTOM, -75, 0, -1}, HitCase{DOCK_BOTTOM, -76, 0, -2},
                             HitCase{DOCK_LEFT, 0, -76, -2},
                             // Any position other than top or bottom is a column.
                             HitCase{5, 1000, 76, 2}, HitCase{-1, 1000, 0, 0},
                             // Extremes of the 16-bit range stay in range.
                             HitCase{DOCK_TOP, 32767, 0, 862}, HitCase{DOCK_TOP, -32768, 0, -862}));

struct OutCase {
    short Position;
    short ScreenWidth;
    short ScreenHeight;
    short X;
    short Y;
    short Expected;
};

class IsCursorOutOfDockTest : public testing::TestWithParam<OutCase> {
  protected:
    void SetUp() override { saved_ = DockOptions; }
    void TearDown() override { DockOptions = saved_; }
    MAIN_OPTIONS saved_{};
};

TEST_P(IsCursorOutOfDockTest, WidensTheBandByHalfASlot) {
    const OutCase& c = GetParam();
    DockOptions.Position = c.Position;
    DockOptions.ScreenWidth = c.ScreenWidth;
    DockOptions.ScreenHeight = c.ScreenHeight;
    for (short DockSize : {short{1}, short{17}, short{500}}) {
        DockOptions.DockSize = DockSize;
        EXPECT_EQ(IsCursorOutOfDock(c.X, c.Y), c.Expected)
            << "position " << c.Position << " screen " << c.ScreenWidth << "x" << c.ScreenHeight
            << " at (" << c.X << ", " << c.Y << ") DockSize " << DockSize;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, IsCursorOutOfDockTest,
    testing::Values(
        // Top dock, 640 wide: along-dock bound 960.
        OutCase{DOCK_TOP, 640, 480, -19, 0, 0}, OutCase{DOCK_TOP, 640, 480, -20, 0, 1},
        OutCase{DOCK_TOP, 640, 480, 100, 57, 0}, OutCase{DOCK_TOP, 640, 480, 100, 58, 1},
        OutCase{DOCK_TOP, 640, 480, 100, -19, 0}, OutCase{DOCK_TOP, 640, 480, 100, -20, 1},
        OutCase{DOCK_TOP, 640, 480, 960, 10, 0}, OutCase{DOCK_TOP, 640, 480, 961, 10, 1},
        // Bottom dock: the same rules as a top dock.
        OutCase{DOCK_BOTTOM, 800, 600, 1200, 0, 0}, OutCase{DOCK_BOTTOM, 800, 600, 1201, 0, 1},
        OutCase{DOCK_BOTTOM, 800, 600, 300, -20, 1}, OutCase{DOCK_BOTTOM, 1023, 768, 1534, 0, 0},
        OutCase{DOCK_BOTTOM, 1023, 768, 1535, 0, 1}, OutCase{DOCK_TOP, 1024, 768, 1536, 0, 0},
        OutCase{DOCK_TOP, 1024, 768, 1537, 0, 1},
        // Left dock, 480 high: across is x, along is y with bound 720.
        OutCase{DOCK_LEFT, 640, 480, 57, 100, 0}, OutCase{DOCK_LEFT, 640, 480, 58, 100, 1},
        OutCase{DOCK_LEFT, 640, 480, 10, 720, 0}, OutCase{DOCK_LEFT, 640, 480, 10, 721, 1},
        OutCase{DOCK_LEFT, 640, 480, -20, 100, 1},
        // The width does not matter for a column: x 700 is across, not along.
        OutCase{DOCK_LEFT, 640, 480, 30, 700, 0},
        // Right dock, 768 high: bound 1152; off to the left of the band.
        OutCase{DOCK_RIGHT, 1024, 768, -19, 500, 0}, OutCase{DOCK_RIGHT, 1024, 768, -20, 500, 1},
        OutCase{DOCK_RIGHT, 1024, 768, 0, 1152, 0}, OutCase{DOCK_RIGHT, 1024, 768, 0, 1153, 1},
        OutCase{DOCK_RIGHT, 1024, 768, 0, -19, 0}, OutCase{DOCK_RIGHT, 1024, 768, 0, -20, 1},
        // An unknown position is a column.
        OutCase{7, 640, 480, 58, 0, 1}, OutCase{7, 640, 480, 0, 721, 1},
        OutCase{7, 640, 480, 0, 720, 0},
        // Odd lengths: half truncates (481 gives 721).
        OutCase{DOCK_LEFT, 640, 481, 0, 720, 0}, OutCase{DOCK_LEFT, 640, 481, 0, 721, 0},
        OutCase{DOCK_LEFT, 640, 481, 0, 722, 1}));

}  // namespace
