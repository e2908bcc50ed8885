/*
 * Checks the arithmetic between display pixels and program pixels, and the choices that feed it. A
 * monitor setting picks the primary, whose corner becomes the mapping's origin, and a setting or
 * the DPI gives the scale. The tests use plain values and need no backend or window.
 */
#include "backend/screen_mapping.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace win16 {
namespace {

// Takes a size, while Monitor keeps edges: 800, 0, 1024, 768 becomes the rectangle 800, 0, 1824,
// 768.
Monitor at(const char* name, int x, int y, int w, int h, bool primary = false) {
    return Monitor{name, Rect::fromSize(x, y, w, h), primary};
}

TEST(PrimaryMonitor, TheSettingByNameOrIndexThenTheDisplaysOwnThenTheFirst) {
    // The third monitor is named "1" so that this setting could mean either it or the monitor at
    // index 1; the name wins and gives index 2.
    const std::vector<Monitor> plain = {at("DP-1", 0, 0, 800, 600), at("HDMI-1", 800, 0, 1024, 768),
                                        at("1", 1824, 0, 640, 480)};
    const std::vector<Monitor> ownPrimary = {at("DP-1", 0, 0, 800, 600),
                                             at("HDMI-1", 800, 0, 1024, 768, true)};
    struct Case {
        const std::vector<Monitor>* monitors;
        const char* wanted;
        std::size_t expected;
    } cases[] = {
        {&plain, "", 0},           {&plain, "HDMI-1", 1}, {&plain, "0", 0},
        {&plain, "2", 2},          {&plain, "1", 2},  // a name before an index
        {&plain, "3", 0},          {&plain, "hdmi-1", 0}, {&plain, "-1", 0},
        {&plain, " 2", 0},         {&ownPrimary, "", 1},  {&ownPrimary, "DP-1", 0},
        {&ownPrimary, "VGA-9", 1}, {&ownPrimary, "0", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(primaryMonitor(*c.monitors, c.wanted), c.expected) << "\"" << c.wanted << "\"";
}

// A monitor setting that names none is told with the monitors there are and the one used.
TEST(PrimaryMonitor, ASettingThatNamesNoMonitorIsToldWithTheOneUsed) {
    const std::vector<Monitor> list = {at("DP-1", 0, 0, 800, 600),
                                       at("HDMI-1", 800, 0, 1024, 768, true)};
    EXPECT_EQ(unknownMonitor(list, "HDMI-9"),
              "WIN16_MONITOR=HDMI-9 names no monitor of this display (DP-1, HDMI-1); the "
              "primary, HDMI-1, is used");
    for (const char* named : {"", "DP-1", "HDMI-1", "0", "1"})
        EXPECT_EQ(unknownMonitor(list, named), std::nullopt) << named;
}

TEST(ScaleFactor, TheSettingElseTheDpiRoundedElseOne) {
    // The DPI is divided by 96 and rounded: 143 gives 1.49, so 1, and 144 gives 1.5, so 2. A
    // result of 20 is held to 4, while a setting of 5 is not clamped but ignored, leaving 192 / 96
    // = 2.
    struct Case {
        int setting;
        std::optional<double> dpi;
        int expected;
    } cases[] = {
        {0, std::nullopt, 1}, {2, std::nullopt, 2}, {4, 96.0, 4},   {3, 192.0, 3}, {0, 96.0, 1},
        {0, 192.0, 2},        {0, 143.0, 1},        {0, 144.0, 2},  {0, 288.0, 3}, {0, 60.0, 1},
        {0, 0.0, 1},          {0, -192.0, 1},       {0, 2000.0, 4}, {5, 192.0, 2}, {-1, 96.0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaleFactor(c.setting, c.dpi), c.expected)
            << c.setting << " / " << (c.dpi ? *c.dpi : -1.0);
}

// The primary on the right of an 800-pixel monitor, at scale 2: the left monitor's pixels have
// negative program coordinates, and a display pixel belongs to the program pixel covering it.
TEST(ScreenMapping, PointsAndRectanglesRoundTowardTheProgramPixelThatCoversThem) {
    // Division must round down, not toward zero: 799 - 800 = -1, and half of that belongs to
    // program pixel -1. Truncation would give 0 and make that pixel cover display pixels on both
    // sides of the origin.
    ScreenMapping m({800, 0}, 2);
    EXPECT_EQ(m.toProgram(Point{800, 0}), (Point{0, 0}));
    EXPECT_EQ(m.toProgram(Point{801, 1}), (Point{0, 0}));
    EXPECT_EQ(m.toProgram(Point{799, 3}), (Point{-1, 1}));
    EXPECT_EQ(m.toProgram(Point{0, 0}), (Point{-400, 0}));
    EXPECT_EQ(m.toDisplay(Point{-400, 5}), (Point{0, 10}));
    EXPECT_EQ(m.toDisplay(Rect{602, 0, 642, 482}), (Rect{2004, 0, 2084, 964}));
    EXPECT_EQ(m.toProgram(Rect{2004, 0, 2084, 964}), (Rect{602, 0, 642, 482}));
    // A cover rounds outward so that no touched pixel is lost: 3 / 2 goes down to 1 and 5 / 2 up
    // to 3. The origin plays no part here or in magnify.
    EXPECT_EQ(m.coverInProgram(Rect{3, 3, 5, 6}), (Rect{1, 1, 3, 3}));
    EXPECT_EQ(m.magnify(Rect{1, 1, 3, 3}), (Rect{2, 2, 6, 6}));
    EXPECT_TRUE(ScreenMapping().identity());
    EXPECT_FALSE(m.identity());
}

TEST(ScreenMapping, MadeFromTheMonitorsAndTheSetting) {
    const std::vector<Monitor> two = {at("", 0, 0, 800, 600), at("", 800, 0, 1024, 768)};
    EXPECT_EQ(mappingFor(two, "", 1), ScreenMapping({0, 0}, 1));
    EXPECT_EQ(mappingFor(two, "1", 2), ScreenMapping({800, 0}, 2));
    // With no monitors there is no corner to take, so the origin stays at 0, 0 whatever the
    // setting names.
    EXPECT_EQ(mappingFor({}, "1", 1), ScreenMapping({0, 0}, 1));
}

}  // namespace
}  // namespace win16
