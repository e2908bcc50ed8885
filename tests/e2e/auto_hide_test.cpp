// Auto Hide on a real desktop under openbox and fluxbox: the pointer moved through XTest as a
// hand moves it, files dragged over XDND by another program, and Super+1 pressed. The hidden
// dock leaves a 2-pixel line at its edge, which is all that "Max View" then keeps free. Beside
// a real tint2 panel on the same edge, the line lies at the screen's edge above the panel,
// where the pointer goes, and the dock shows beside the panel.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>
#include <vector>
// clang-format off
#include "dock_process.h"
#include "tint2_panel.h"
#include "window_managers.h"
#include "x_session.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

#ifdef PELLAMOR_EXE

namespace {

constexpr const char* kDockClass = "Pellamor v1.0";
constexpr int kShownX = 0;     // a left dock on its edge
constexpr int kHiddenX = -38;  // and hidden: 2 of its 40 pixels on the screen

class AutoHideTest : public ::testing::TestWithParam<e2e::Manager> {
  protected:
    void SetUp() override {
        session_.emplace(e2e::SessionOptions{.windowManagerCommand = GetParam().command,
                                             .windowManagerFiles = GetParam().files});
        e2e::movePointer(x(), 300, 200);
    }
    void StartDock(const char* position) {
        dock_.emplace(*session_, home_.path(),
                      std::string("[Main Options]\r\nPosition=") + position +
                          "\r\nMaxView=Yes\r\nAutoHide=Yes\r\n[Slot 1]\r\nAppName=" +
                          test_support::zDrive(RECORD_LAUNCH_PATH) + "\r\n",
                      std::map<std::string, std::string>{
                          {"RECORD_LAUNCH_FILE", (home_.path() / "launch.rec").string()}});
        dockWindow_ = e2e::waitForWindow(x(), kDockClass, "", 10000);
    }
    void TearDown() override {
        if (!dock_) return;
        dock_->process().signal(SIGTERM);
        EXPECT_EQ(dock_->process().wait(10000), 0);
    }
    Display* x() { return session_->display(); }

    ::testing::AssertionResult At(int wantedX) {
        if (e2e::eventually([&] { return e2e::rootGeometry(x(), dockWindow_).x == wantedX; }, 5000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the dock is at x " << e2e::rootGeometry(x(), dockWindow_).x;
    }
    ::testing::AssertionResult AtY(int wantedY) {
        if (e2e::eventually([&] { return e2e::rootGeometry(x(), dockWindow_).y == wantedY; }, 5000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the dock is at y " << e2e::rootGeometry(x(), dockWindow_).y;
    }
    std::vector<long> WorkArea() {
        return e2e::cardinalList(x(), DefaultRootWindow(x()), "_NET_WORKAREA");
    }

    e2e::TempDir home_;
    std::optional<e2e::XSession> session_;
    std::optional<e2e::Dock> dock_;
    Window dockWindow_ = None;
};

TEST_P(AutoHideTest, ThePointerAwayHidesTheDockAndThePointerOnTheLineBringsItBack) {
    StartDock("Left");
    ASSERT_NE(dockWindow_, None);
    ASSERT_TRUE(At(kHiddenX)) << "hidden, the pointer elsewhere";
    EXPECT_TRUE(e2e::eventually([&] {
        std::vector<long> area = WorkArea();
        return area.size() >= 4 && area[0] == 2;
    })) << "only the line kept free";
    e2e::glidePointer(x(), 300, 200, 0, 200);
    EXPECT_TRUE(At(kShownX)) << "the pointer on the line";
    e2e::glidePointer(x(), 0, 200, 20, 200);
    e2e::sleepMillis(1500);
    EXPECT_EQ(e2e::rootGeometry(x(), dockWindow_).x, kShownX) << "stays while the pointer is on it";
    e2e::glidePointer(x(), 20, 200, 300, 200);
    EXPECT_TRUE(At(kHiddenX)) << "hidden again once the pointer left";
}

TEST_P(AutoHideTest, FilesDraggedOntoTheLineBringItBack) {
    StartDock("Left");
    ASSERT_NE(dockWindow_, None);
    ASSERT_TRUE(At(kHiddenX));
    e2e::XdndSource source(x(), dockWindow_);
    source.enter({"text/uri-list"});
    source.position(0, 200);
    EXPECT_TRUE(At(kShownX)) << "the drag reached the line";
    e2e::sleepMillis(1500);
    source.position(20, 250);
    EXPECT_EQ(e2e::rootGeometry(x(), dockWindow_).x, kShownX) << "stays while the drag is over it";
    source.vanish();
}

TEST_P(AutoHideTest, SuperAndADigitBringItBackAndItHidesAgain) {
    StartDock("Left");
    ASSERT_NE(dockWindow_, None);
    ASSERT_TRUE(At(kHiddenX));
    const KeyCode super = XKeysymToKeycode(x(), XK_Super_L);
    const KeyCode one = XKeysymToKeycode(x(), XK_1);
    XTestFakeKeyEvent(x(), super, True, CurrentTime);
    XTestFakeKeyEvent(x(), one, True, CurrentTime);
    XTestFakeKeyEvent(x(), one, False, CurrentTime);
    XTestFakeKeyEvent(x(), super, False, CurrentTime);
    XSync(x(), False);
    EXPECT_TRUE(At(kShownX)) << "Super+1";
    EXPECT_TRUE(At(kHiddenX)) << "hidden again, the pointer elsewhere";
}

// tint2 30 pixels deep along the bottom: shown, the dock lies beside it (its window from 410 to
// 450); hidden, its line lies on the screen's last 2 rows above the panel, and the rest of the
// panel shows.
TEST_P(AutoHideTest, BesideAPanelTheLineLiesAtTheScreensEdgeAboveItAndThePointerThereShowsTheDock) {
    e2e::Tint2Panel panel(*session_, home_.path(), "bottom");
    ASSERT_TRUE(e2e::eventually([&] { return panel.reserving(x()); })) << "tint2 reserves nothing";
    StartDock("Bottom");
    ASSERT_NE(dockWindow_, None);
    const Window dockFrame = e2e::frameOf(x(), dockWindow_);
    const Window panelFrame = e2e::frameOf(x(), panel.window());
    ASSERT_TRUE(AtY(478)) << "hidden, its line on the screen's last 2 rows";
    EXPECT_TRUE(e2e::eventually([&] { return e2e::shownAt(x(), 320, 479) == dockFrame; }))
        << "the panel covers the line";
    EXPECT_EQ(e2e::shownAt(x(), 320, 465), panelFrame) << "the hidden dock covers the panel";
    e2e::glidePointer(x(), 320, 200, 320, 479);
    EXPECT_TRUE(AtY(410)) << "the pointer on the line shows the dock beside the panel";
    EXPECT_EQ(e2e::shownAt(x(), 320, 465), panelFrame) << "the shown dock covers the panel";
    e2e::glidePointer(x(), 320, 430, 320, 200);
    EXPECT_TRUE(AtY(478)) << "hidden again once the pointer left";
}

INSTANTIATE_TEST_SUITE_P(OpenboxAndFluxbox, AutoHideTest,
                         ::testing::Values(e2e::kOpenbox, e2e::kFluxbox),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#endif
