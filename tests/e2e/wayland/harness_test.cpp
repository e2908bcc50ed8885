// The harness itself against headless sway: the outputs it reads, the devices it plays and the
// pixels it reads back are what sway says and shows, so a failure elsewhere is the dock's.
#include <gtest/gtest.h>

#include "sway_session.h"
#include "test_client.h"

namespace e2e {
namespace {

TEST(WaylandHarness, OutputsMatchSwaysOwnAccountAndFollowAnAddedOne) {
    SwaySession sway({.width = 800, .height = 600});
    TestClient client(sway);
    ASSERT_EQ(client.outputs().size(), 1u);
    EXPECT_EQ(client.outputs()[0]->name, "HEADLESS-1");
    EXPECT_EQ(client.outputs()[0]->logical, (LogicalRect{0, 0, 800, 600}));
    ASSERT_EQ(sway.outputs().array().size(), 1u);
    EXPECT_EQ(rectOf(sway.outputs().array()[0]), (LogicalRect{0, 0, 800, 600}));
    EXPECT_EQ(sway.usableArea("HEADLESS-1"), (LogicalRect{0, 0, 800, 600}));

    ASSERT_TRUE(sway.command("create_output"));
    ASSERT_TRUE(sway.command("output HEADLESS-2 mode 640x480 position 800 0"));
    EXPECT_TRUE(client.dispatchUntil([&] {
        const TestOutput* added = client.output("HEADLESS-2");
        return added && added->logical == LogicalRect{800, 0, 640, 480};
    })) << "the client never saw HEADLESS-2 at 800,0 640x480";
}

TEST(WaylandHarness, ItsDevicesReachAWindowAndScreencopyReadsWhatItShows) {
    SwaySession sway({.width = 800, .height = 600});
    TestClient client(sway);
    TestWindow window(client, "harness window", "pellamor-test", 0xC02020);
    // sway tiles the only window over the whole output, and focuses it.
    EXPECT_EQ(window.width(), 800);
    EXPECT_EQ(window.height(), 600);

    ASSERT_TRUE(client.dispatchUntil([&] {
        return client.capture("HEADLESS-1").at(400, 300) == 0xC02020;
    })) << "screencopy never showed the window's colour";

    client.click(400, 300, BTN_RIGHT);
    client.tapKey(KEY_A);
    EXPECT_TRUE(
        client.dispatchUntil([&] { return !window.presses.empty() && !window.keys.empty(); }));
    EXPECT_EQ(window.presses, std::vector<std::uint32_t>{BTN_RIGHT});
    EXPECT_EQ(window.keys, std::vector<std::uint32_t>{KEY_A});
}

}  // namespace
}  // namespace e2e
