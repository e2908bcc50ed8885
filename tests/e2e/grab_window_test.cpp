// Grab Window on a real desktop: in the Application Options dialog, a press on another
// program's window (on a child inside it) takes that program's whole framed rectangle, and OK
// saves it into the slot.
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
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

#ifdef PELLAMOR_EXE

namespace {

namespace fs = std::filesystem;

class GrabWindowTest : public ::testing::Test {
  protected:
    // Wide enough that the dialog, which opens against the dock, leaves the other program
    // uncovered.
    static void SetUpTestSuite() { session_.start({.width = 1280, .height = 1024}); }
    static void TearDownTestSuite() { session_.reset(); }
    void SetUp() override { SESSION_OR_FAIL(session_); }
    Display* x() { return session_->display(); }
    fs::path ini() const { return dock_->profile(); }

    void StartDock(const std::string& profile) { dock_.emplace(*session_, home_.path(), profile); }

    // Waits only cost time when something is wrong: long enough for a machine so busy that
    // each step takes seconds (5 s ran out for the confirmation once, under ctest -j and more).
    static constexpr int kWait = 20000;

    Window WaitFor(const std::string& cls, const std::string& title) {
        return e2e::waitForWindow(x(), cls, title, kWait);
    }

    void Click(int rootX, int rootY, unsigned button) { e2e::clickAt(x(), rootX, rootY, button); }

    // A control's centre, from its place in dialog units: the client area starts 1 pixel
    // right of and 20 below the dialog's corner, and a unit is 2 pixels.
    void ClickControl(Window dialog, int x, int y, int cx, int cy) {
        e2e::Geometry g = e2e::rootGeometry(this->x(), dialog);
        Click(g.x + 1 + 2 * x + cx, g.y + 20 + 2 * y + cy, 1);
    }

    void PressReturn() {
        KeyCode code = XKeysymToKeycode(x(), XK_Return);
        XTestFakeKeyEvent(x(), code, True, CurrentTime);
        XTestFakeKeyEvent(x(), code, False, CurrentTime);
        XSync(x(), False);
    }

    e2e::TempDir home_;
    std::optional<e2e::Dock> dock_;
    static e2e::SuiteSession session_;
};

e2e::SuiteSession GrabWindowTest::session_;

// Slot 1 of a dock on the right edge is centred at screen (1262, 58).
TEST_F(GrabWindowTest, PressOnAChildOfAnotherProgramStoresItsFramedRectangle) {
    e2e::OtherWindow other(x(), "OtherProgram", "Other Program", {120, 90, 300, 200});
    ASSERT_TRUE(
        e2e::eventually([&] { return other.managed() && e2e::viewable(x(), other.id()); }, kWait));
    Window child = XCreateSimpleWindow(x(), other.id(), 40, 30, 100, 60, 0, 0, 0x808080);
    XMapWindow(x(), child);
    XSync(x(), False);

    StartDock(
        "[Main Options]\nPosition=Right\n[Slot 1]\nAppName=C:\\TOOLS\\EDIT.EXE\nStartState=3\n");
    ASSERT_NE(WaitFor("Pellamor v1.0", ""), None);
    Click(1262, 58, 3);
    Window dialog = WaitFor("BorDlg", "Application Options");
    ASSERT_NE(dialog, None) << "the right click on slot 1 opens Application Options";

    e2e::Geometry at = e2e::rootGeometry(x(), dialog);
    ASSERT_GT(at.x, 120 + 300 + 40) << "the dialog leaves the other program in sight";
    ClickControl(dialog, 6, 73, 54, 14);  // "Grab Window"
    ASSERT_TRUE(e2e::eventually([&] { return e2e::pointerGrabbed(x()); }, kWait))
        << "grab mode holds the pointer";
    // Where the window manager shows the other program, taken before the press.
    e2e::Geometry frame = e2e::frameGeometry(x(), other.id());
    e2e::Geometry inside = e2e::rootGeometry(x(), child);
    ASSERT_EQ(inside.width, 100);
    ASSERT_NE(frame, e2e::rootGeometry(x(), other.id())) << "the frame adds to the client area";
    Click(inside.x + 50, inside.y + 30, 1);

    Window box = WaitFor("Win16MessageBox", "Pellamor");
    ASSERT_NE(box, None) << "the grab is confirmed";
    PressReturn();
    ASSERT_TRUE(e2e::eventually([&] { return !e2e::viewable(x(), box); }, kWait));

    ClickControl(dialog, 276, 124, 40, 28);  // OK
    ASSERT_TRUE(e2e::eventually([&] { return !e2e::viewable(x(), dialog); }, kWait));
    dock_->process().signal(SIGTERM);
    ASSERT_EQ(dock_->process().wait(10000), 0);

    EXPECT_EQ(e2e::iniValue(ini(), "Slot 1", "WinX"), std::to_string(frame.x));
    EXPECT_EQ(e2e::iniValue(ini(), "Slot 1", "WinY"), std::to_string(frame.y));
    EXPECT_EQ(e2e::iniValue(ini(), "Slot 1", "WinWidth"), std::to_string(frame.width));
    EXPECT_EQ(e2e::iniValue(ini(), "Slot 1", "WinHeight"), std::to_string(frame.height));
    EXPECT_EQ(e2e::iniValue(ini(), "Slot 1", "AppName"), "C:\\TOOLS\\EDIT.EXE");
}

}  // namespace

#endif
