// Main Options on a real desktop: a right click on the dock's own slot opens the dialog, and
// choosing an edge moves the dock there at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
// clang-format off
#include "dock_process.h"
#include "x_session.h"
#include <X11/Xlib.h>
// clang-format on

#ifdef PELLAMOR_EXE

namespace {

namespace fs = std::filesystem;

class MainOptionsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_.start(); }
    static void TearDownTestSuite() { session_.reset(); }
    void SetUp() override { SESSION_OR_FAIL(session_); }
    Display* x() { return session_->display(); }

    void StartDock(const std::string& profile) { dock_.emplace(*session_, home_.path(), profile); }

    Window WaitFor(const std::string& cls, const std::string& title) {
        return e2e::waitForWindow(x(), cls, title, 10000);
    }

    void Click(int rootX, int rootY, unsigned button) { e2e::clickAt(x(), rootX, rootY, button); }

    // A control's centre, from its place in dialog units: the client area starts 1 pixel
    // right of and 20 below the dialog's corner, and a unit is 2 pixels.
    void ClickControl(Window dialog, int x, int y, int cx, int cy) {
        e2e::Geometry g = e2e::rootGeometry(this->x(), dialog);
        Click(g.x + 1 + 2 * x + cx, g.y + 20 + 2 * y + cy, 1);
    }

    e2e::TempDir home_;
    std::optional<e2e::Dock> dock_;
    static e2e::SuiteSession session_;
};

e2e::SuiteSession MainOptionsTest::session_;

// The band is 40 pixels thick and as long as the screen.
TEST_F(MainOptionsTest, ChoosingLeftMovesTheDockToTheLeftEdge) {
    StartDock("[Main Options]\nPosition=Right\n");
    Window dock = WaitFor("Pellamor v1.0", "");
    ASSERT_NE(dock, None);
    ASSERT_EQ(e2e::rootGeometry(x(), dock), (e2e::Geometry{602, 0, 40, 482}));
    Click(603 + 19, 1 + 19, 3);
    Window dialog = WaitFor("BorDlg", "Pellamor Main Options");
    ASSERT_NE(dialog, None) << "the right click on slot 0 opens Main Options";
    ClickControl(dialog, 85, 38, 32, 10);   // "Left"
    ClickControl(dialog, 169, 73, 38, 31);  // OK
    EXPECT_TRUE(e2e::eventually(
        [&] {
            return e2e::rootGeometry(x(), dock) == e2e::Geometry{0, 0, 40, 480};
        },
        5000))
        << "at " << e2e::rootGeometry(x(), dock).x << ", " << e2e::rootGeometry(x(), dock).y << ", "
        << e2e::rootGeometry(x(), dock).width << " x " << e2e::rootGeometry(x(), dock).height;
    dock_->process().signal(SIGTERM);
    EXPECT_EQ(dock_->process().wait(10000), 0);
}

}  // namespace

#endif
