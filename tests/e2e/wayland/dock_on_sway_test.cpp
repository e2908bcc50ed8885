// The built program as a native Wayland client of headless sway: where its layer surface
// lies, what it leaves of the workspace, and on which layer.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "dock_process.h"
#include "sway_session.h"
#include "test_client.h"

#ifdef PELLAMOR_EXE

namespace e2e {
namespace {

constexpr int kThickness = 40;

std::map<std::string, std::string> onSway(const SwaySession& sway) {
    std::map<std::string, std::string> env = sway.clientEnvironment();
    env["WIN16_BACKEND"] = "wayland";
    return env;
}

struct EdgeCase {
    const char* name;
    const char* position;
    int width, height;  // of the output
    bool maxView;
};

// Where a dock of the usual thickness lies on a `width` x `height` output.
LogicalRect stripOf(const EdgeCase& c) {
    std::string p = c.position;
    if (p == "Top") return {0, 0, c.width, kThickness};
    if (p == "Bottom") return {0, c.height - kThickness, c.width, kThickness};
    if (p == "Left") return {0, 0, kThickness, c.height};
    return {c.width - kThickness, 0, kThickness, c.height};
}

LogicalRect usableWith(const EdgeCase& c) {
    if (!c.maxView) return {0, 0, c.width, c.height};
    std::string p = c.position;
    if (p == "Top") return {0, kThickness, c.width, c.height - kThickness};
    if (p == "Bottom") return {0, 0, c.width, c.height - kThickness};
    if (p == "Left") return {kThickness, 0, c.width - kThickness, c.height};
    return {0, 0, c.width - kThickness, c.height};
}

// Whether `shot` shows the dock over exactly `strip`: inside it differs from the empty
// desktop (the output's middle), and the pixels just past its inner side are the desktop.
bool showsStrip(const Screenshot& shot, const LogicalRect& strip) {
    std::uint32_t desktop = shot.at(shot.width / 2, shot.height / 2);
    int cx = strip.x + strip.width / 2, cy = strip.y + strip.height / 2;
    if (shot.at(cx, cy) == desktop) return false;
    bool horizontal = strip.width > strip.height;
    int beyondX = horizontal ? cx : (strip.x == 0 ? strip.width + 2 : strip.x - 3);
    int beyondY = horizontal ? (strip.y == 0 ? strip.height + 2 : strip.y - 3) : cy;
    return shot.at(beyondX, beyondY) == desktop;
}

class DockEdgeOnSway : public testing::TestWithParam<EdgeCase> {
  protected:
    TempDir home_;
};

TEST_P(DockEdgeOnSway, LiesAlongItsEdgeAndReservesItOnlyWithMaxView) {
    const EdgeCase& c = GetParam();
    SwaySession sway({.width = c.width, .height = c.height});
    TestClient client(sway);
    std::string profile = std::string("[Main Options]\nPosition=") + c.position +
                          "\nMaxView=" + (c.maxView ? "Yes" : "No") + "\n";
    Dock dock(onSway(sway), home_.path(), profile, {});
    LogicalRect strip = stripOf(c);
    EXPECT_TRUE(eventually([&] { return showsStrip(client.capture("HEADLESS-1"), strip); }))
        << "the dock never showed along " << c.position;
    LogicalRect usable = usableWith(c);
    EXPECT_TRUE(eventually([&] { return sway.usableArea("HEADLESS-1") == usable; }));
    auto area = sway.usableArea("HEADLESS-1");
    ASSERT_TRUE(area);
    EXPECT_EQ(*area, usable);
    EXPECT_TRUE(dock.process().running());
}

std::vector<EdgeCase> edgeCases() {
    std::vector<EdgeCase> cases;
    static const char* names[2][4][2] = {{{"Top1024MaxView", "Top1024"},
                                          {"Bottom1024MaxView", "Bottom1024"},
                                          {"Left1024MaxView", "Left1024"},
                                          {"Right1024MaxView", "Right1024"}},
                                         {{"Top800MaxView", "Top800"},
                                          {"Bottom800MaxView", "Bottom800"},
                                          {"Left800MaxView", "Left800"},
                                          {"Right800MaxView", "Right800"}}};
    const char* edges[] = {"Top", "Bottom", "Left", "Right"};
    const int sizes[2][2] = {{1024, 768}, {800, 600}};
    for (int s = 0; s < 2; ++s)
        for (int e = 0; e < 4; ++e)
            for (int m = 0; m < 2; ++m)
                cases.push_back({names[s][e][m], edges[e], sizes[s][0], sizes[s][1], m == 0});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Profile, DockEdgeOnSway, testing::ValuesIn(edgeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A second start on the same compositor ends with status -1 and leaves the running dock and
// its profile as they were.
TEST(SecondStartOnSway, EndsAndLeavesTheRunningDockAlone) {
    TempDir home;
    SwaySession sway({.width = 800, .height = 600});
    TestClient client(sway);
    Dock first(onSway(sway), home.path(), "[Main Options]\nPosition=Bottom\n", {});
    LogicalRect strip{0, 600 - kThickness, 800, kThickness};
    ASSERT_TRUE(eventually([&] { return showsStrip(client.capture("HEADLESS-1"), strip); }));
    Dock second(onSway(sway), home.path(), std::nullopt, {});
    EXPECT_EQ(second.process().wait(10000), 255);
    EXPECT_NE(second.errors().find("a dock already runs on this display"), std::string::npos)
        << second.errors();
    EXPECT_TRUE(first.process().running());
    EXPECT_TRUE(showsStrip(client.capture("HEADLESS-1"), strip));
    std::ifstream saved(first.profile());
    std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[Main Options]\nPosition=Bottom\n") << "nobody saved";
}

struct LayerCase {
    const char* name;
    bool alwaysOnTop;
};

class DockLayerOnSway : public testing::TestWithParam<LayerCase> {
  protected:
    TempDir home_;
};

// Without Max View a tiled window spans the whole output: the dock shows over it on the top
// layer, and beneath it on the bottom one.
TEST_P(DockLayerOnSway, AlwaysOnTopPutsTheDockAboveWindows) {
    SwaySession sway({.width = 800, .height = 600});
    TestClient client(sway);
    std::string profile = std::string("[Main Options]\nPosition=Bottom\nMaxView=No\n") +
                          "AlwaysOnTop=" + (GetParam().alwaysOnTop ? "Yes" : "No") + "\n";
    Dock dock(onSway(sway), home_.path(), profile, {});
    LogicalRect strip{0, 600 - kThickness, 800, kThickness};
    ASSERT_TRUE(eventually([&] { return showsStrip(client.capture("HEADLESS-1"), strip); }));
    constexpr std::uint32_t kWindowColour = 0x20A040;
    TestWindow window(client, "another program", "other", kWindowColour);
    ASSERT_EQ(window.height(), 600);
    auto stripShows = [&] { return client.capture("HEADLESS-1").at(400, 600 - kThickness / 2); };
    if (GetParam().alwaysOnTop) {
        sleepMillis(100);
        EXPECT_NE(stripShows(), kWindowColour);
    } else {
        EXPECT_TRUE(eventually([&] { return stripShows() == kWindowColour; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Profile, DockLayerOnSway,
                         testing::Values(LayerCase{"AlwaysOnTop", true},
                                         LayerCase{"NotOnTop", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Outputs that come, change and go reach the program as a display change: the dock follows its
// output's new size, and an output that leaves the layout leaves it running where it was.
TEST(DockOutputsOnSway, TheDockFollowsOutputsAddedResizedAndDisabled) {
    TempDir home;
    SwaySession sway({.width = 800, .height = 600});
    TestClient client(sway);
    Dock dock(onSway(sway), home.path(),
              std::string("[Main Options]\nPosition=Bottom\nMaxView=Yes\n"), {});
    EdgeCase bottom{"", "Bottom", 800, 600, true};
    ASSERT_TRUE(eventually([&] { return sway.usableArea("HEADLESS-1") == usableWith(bottom); }));

    ASSERT_TRUE(sway.command("create_output"));
    ASSERT_TRUE(sway.command("output HEADLESS-2 mode 640x480 position 800 0"));
    ASSERT_TRUE(client.dispatchUntil([&] { return client.output("HEADLESS-2") != nullptr; }));
    sleepMillis(200);
    EXPECT_EQ(sway.usableArea("HEADLESS-1"), usableWith(bottom)) << "it stays on its output";
    EXPECT_EQ(sway.usableArea("HEADLESS-2"), (LogicalRect{800, 0, 640, 480}));

    ASSERT_TRUE(sway.command("output HEADLESS-1 mode 1024x768"));
    EdgeCase wider{"", "Bottom", 1024, 768, true};
    EXPECT_TRUE(eventually([&] { return sway.usableArea("HEADLESS-1") == usableWith(wider); }));
    EXPECT_TRUE(eventually([&] {
        return showsStrip(client.capture("HEADLESS-1"), stripOf(wider));
    })) << "the dock did not span the resized output";

    // sway 1.7 cannot unplug a headless output; disabled, it leaves the layout.
    ASSERT_TRUE(sway.command("output HEADLESS-2 disable"));
    sleepMillis(200);
    EXPECT_EQ(sway.usableArea("HEADLESS-1"), usableWith(wider));
    EXPECT_TRUE(dock.process().running());
}

// The dock's strip as one output shows it, the pointer kept away from it.
Screenshot dockStripAt(int scale) {
    TempDir home;
    SwaySession sway({.width = 800 * scale, .height = 600 * scale, .scale = scale});
    TestClient client(sway);
    client.movePointer(10, 10);
    Dock dock(onSway(sway), home.path(),
              std::string("[Main Options]\nPosition=Bottom\nMaxView=Yes\n"), {});
    EdgeCase bottom{"", "Bottom", 800, 600, true};
    EXPECT_TRUE(eventually([&] { return sway.usableArea("HEADLESS-1") == usableWith(bottom); }));
    sleepMillis(200);  // its first frame shown
    return client.capture("HEADLESS-1");
}

// At the output's scale 2 every pixel of the program is a 2 x 2 square of the same colour,
// the picture otherwise the one scale 1 shows.
TEST(DockScaleOnSway, AtScaleTwoEachPixelIsATwoByTwoSquare) {
    Screenshot one = dockStripAt(1);
    Screenshot two = dockStripAt(2);
    ASSERT_EQ(one.width, 800);
    ASSERT_EQ(two.width, 1600);
    ASSERT_EQ(two.height, 1200);
    int wrong = 0;
    for (int y = 600 - kThickness; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            for (int i = 0; i < 4; ++i)
                if (two.at(2 * x + i % 2, 2 * y + i / 2) != one.at(x, y)) ++wrong;
    EXPECT_EQ(wrong, 0) << "of " << 800 * kThickness * 4 << " pixels";
}

}  // namespace
}  // namespace e2e

#endif  // PELLAMOR_EXE
