// The slots' tips on a real X server: a tip over the slot it names lets the pointer through to
// the dock, so moving onto it neither hides the tip nor keeps the slot from the pointer.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>
// clang-format off
#include "dock_process.h"
#include "x_session.h"
#include <X11/Xlib.h>
// clang-format on

#ifdef PELLAMOR_EXE

namespace {

namespace fs = std::filesystem;

constexpr const char* kDockClass = "Pellamor v1.0";
constexpr const char* kTipClass = "tooltips_class32";

class TipsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_.start(); }
    static void TearDownTestSuite() { session_.reset(); }
    void SetUp() override { SESSION_OR_FAIL(session_); }
    Display* x() { return session_->display(); }

    // The viewable tip window; None while no tip shows.
    Window ShownTip() {
        for (Window w : e2e::findByClass(x(), kTipClass))
            if (e2e::viewable(x(), w)) return w;
        return None;
    }

    e2e::TempDir home_;
    static e2e::SuiteSession session_;
};

e2e::SuiteSession TipsTest::session_;

// Along the top of a 640 x 480 screen slot 1 covers x 40 to 77, y 1 to 38. Resting high on it,
// the tip shows 20 pixels below the pointer, over the lower part of the slot.
TEST_F(TipsTest, ThePointerMovedOntoATipStaysOnTheSlotItNames) {
    const fs::path record = home_.path() / "launch.rec";
    e2e::Dock dock(*session_, home_.path(),
                   "[Main Options]\r\nPosition=Top\r\n[Slot 1]\r\nAppName=" +
                       test_support::zDrive(RECORD_LAUNCH_PATH) + "\r\nStartState=2\r\n",
                   std::map<std::string, std::string>{{"RECORD_LAUNCH_FILE", record.string()}});
    ASSERT_NE(e2e::waitForWindow(x(), kDockClass, "", 10000), None);
    e2e::movePointer(x(), 300, 200);
    e2e::glidePointer(x(), 300, 200, 58, 4);
    Window tip = None;
    ASSERT_TRUE(e2e::eventually([&] { return (tip = ShownTip()) != None; }, 5000));
    const e2e::Geometry at = e2e::rootGeometry(x(), tip);
    ASSERT_LE(at.x, 58);
    ASSERT_GT(at.x + at.width, 58);
    ASSERT_LT(at.y, 32);
    ASSERT_GT(at.y + at.height, 32) << "the tip covers (58, 32), still on slot 1";

    e2e::glidePointer(x(), 58, 4, 58, 32, 4);
    for (int ms = 0; ms < 800; ms += 20) {  // past the delay a hidden tip would come back after
        ASSERT_TRUE(e2e::viewable(x(), tip)) << "hidden after " << ms << " ms on it";
        ASSERT_EQ(e2e::rootGeometry(x(), tip), at) << "moved after " << ms << " ms on it";
        e2e::sleepMillis(20);
    }
    for (int click = 0; click < 2; ++click) {
        e2e::pressButton(x(), 1, true);
        e2e::pressButton(x(), 1, false);
        e2e::sleepMillis(40);
    }
    EXPECT_TRUE(e2e::waitForLaunch(record)) << "a double click on the tip reaches the slot";
    EXPECT_EQ(ShownTip(), None) << "and the press hid the tip";
}

}  // namespace

#endif  // PELLAMOR_EXE
