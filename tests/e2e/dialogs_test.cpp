// The dock's dialogs on a real desktop: where they open beside the dock, dragging them by the
// caption the platform draws, and the drop-down list of the open-file dialog's file types.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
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

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

class DialogsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        session_.start({.width = kScreenWidth, .height = kScreenHeight});
    }
    static void TearDownTestSuite() { session_.reset(); }
    void SetUp() override { SESSION_OR_FAIL(session_); }
    void TearDown() override {
        if (!dock_) return;
        dock_->process().signal(SIGTERM);
        EXPECT_EQ(dock_->process().wait(10000), 0);
    }
    Display* x() { return session_->display(); }

    Window StartDock(const std::string& profile) {
        dock_.emplace(*session_, home_.path(), profile);
        return e2e::waitForWindow(x(), "Pellamor v1.0", "", 10000);
    }
    Window WaitFor(const std::string& cls, const std::string& title) {
        return e2e::waitForWindow(x(), cls, title, 10000);
    }
    void Click(int rootX, int rootY, unsigned button = 1) {
        e2e::clickAt(x(), rootX, rootY, button);
    }
    // A control's centre, from its place in dialog units: the client area starts 1 pixel
    // right of and 20 below the dialog's corner, and a unit is 2 pixels.
    void ClickControl(Window dialog, int ux, int uy, int ucx, int ucy) {
        const e2e::Geometry g = e2e::rootGeometry(x(), dialog);
        Click(g.x + 1 + 2 * ux + ucx, g.y + 20 + 2 * uy + ucy);
    }
    void Key(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(x(), sym);
        XTestFakeKeyEvent(x(), code, True, CurrentTime);
        XTestFakeKeyEvent(x(), code, False, CurrentTime);
        XSync(x(), False);
    }
    // Right click on slot 0 of a dock on the right edge; the Main Options dialog.
    Window OpenMainOptions() {
        Click(kScreenWidth - 38 + 1 + 19, 1 + 19, 3);
        return WaitFor("BorDlg", "Pellamor Main Options");
    }
    bool At(Window w, const e2e::Geometry& expected) {
        return e2e::eventually([&] { return e2e::rootGeometry(x(), w) == expected; }, 5000);
    }
    // The Main Options dialog of a dock on the right edge, where it opened, and the point on
    // its caption where the button is held down.
    struct CaptionPress {
        Window dialog = None;
        e2e::Geometry before;
        int px = 0, py = 0;
    };
    void PressCaption(CaptionPress& press) {
        ASSERT_NE(StartDock("[Main Options]\nPosition=Right\n"), None);
        press.dialog = OpenMainOptions();
        ASSERT_NE(press.dialog, None);
        press.before = e2e::rootGeometry(x(), press.dialog);
        press.px = press.before.x + 60, press.py = press.before.y + 10;
        e2e::movePointer(x(), press.px, press.py);
        e2e::pressButton(x(), 1, true);
    }

    e2e::TempDir home_;
    std::optional<e2e::Dock> dock_;
    static e2e::SuiteSession session_;
};

e2e::SuiteSession DialogsTest::session_;

bool Overlap(const e2e::Geometry& a, const e2e::Geometry& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// The dialogs open where their templates say, counted from the dock's corner, which is off
// the screen's edge for a right or bottom dock: they come back onto the screen beside the dock.
TEST_F(DialogsTest, MainOptionsOpensBesideTheDockOnEachEdge) {
    for (const char* edge : {"Right", "Bottom"}) {
        SCOPED_TRACE(edge);
        Window dock = StartDock(std::string("[Main Options]\nPosition=") + edge + "\n");
        ASSERT_NE(dock, None);
        const e2e::Geometry band = e2e::rootGeometry(x(), dock);
        const bool right = std::string(edge) == "Right";
        Click(right ? band.x + 1 + 19 : 1 + 19, right ? 1 + 19 : band.y + 1 + 19, 3);
        Window dialog = WaitFor("BorDlg", "Pellamor Main Options");
        ASSERT_NE(dialog, None);
        const e2e::Geometry at = e2e::rootGeometry(x(), dialog);
        EXPECT_FALSE(Overlap(at, band)) << "dialog at " << at.x << ", " << at.y << " over the dock";
        EXPECT_EQ(right ? at.x + at.width : at.y + at.height, right ? band.x : band.y)
            << "right beside it";
        ClickControl(dialog, 169, 51, 38, 14);  // Cancel
        ASSERT_TRUE(e2e::eventually([&] { return !e2e::viewable(x(), dialog); }, 5000));
        dock_->process().signal(SIGTERM);
        ASSERT_EQ(dock_->process().wait(10000), 0);
        dock_.reset();
    }
}

TEST_F(DialogsTest, TheCaptionDragsTheDialogAndTheReleaseLetsThePointerGo) {
    CaptionPress press;
    ASSERT_NO_FATAL_FAILURE(PressCaption(press));
    const auto [dialog, before, px, py] = press;
    ASSERT_TRUE(e2e::eventually([&] { return e2e::pointerGrabbed(x()); }, 5000))
        << "the drag holds the pointer";
    e2e::glidePointer(x(), px, py, px - 250, py + 120);
    EXPECT_TRUE(At(dialog, {before.x - 250, before.y + 120, before.width, before.height}))
        << "at " << e2e::rootGeometry(x(), dialog).x << ", " << e2e::rootGeometry(x(), dialog).y;
    e2e::pressButton(x(), 1, false);
    EXPECT_TRUE(e2e::eventually([&] { return !e2e::pointerGrabbed(x()); }, 5000))
        << "the release ends the grab";
    e2e::glidePointer(x(), px - 250, py + 120, px - 100, py + 200);
    e2e::sleepMillis(200);
    EXPECT_EQ(e2e::rootGeometry(x(), dialog),
              (e2e::Geometry{before.x - 250, before.y + 120, before.width, before.height}))
        << "the pointer moves it no more";
    // Still the same dialog, working where it went: its Cancel closes it.
    ClickControl(dialog, 169, 51, 38, 14);
    EXPECT_TRUE(e2e::eventually([&] { return !e2e::viewable(x(), press.dialog); }, 5000));
}

TEST_F(DialogsTest, EscapeDuringACaptionDragPutsTheDialogBackAndLetsThePointerGo) {
    CaptionPress press;
    ASSERT_NO_FATAL_FAILURE(PressCaption(press));
    const auto [dialog, before, px, py] = press;
    e2e::glidePointer(x(), px, py, px - 150, py + 90);
    ASSERT_TRUE(At(dialog, {before.x - 150, before.y + 90, before.width, before.height}));
    Key(XK_Escape);
    EXPECT_TRUE(At(dialog, before)) << "Escape puts it back";
    EXPECT_TRUE(e2e::eventually([&] { return !e2e::pointerGrabbed(x()); }, 5000));
    e2e::pressButton(x(), 1, false);
    e2e::sleepMillis(200);
    EXPECT_TRUE(e2e::viewable(x(), dialog)) << "the Escape was the drag's, not the dialog's";
    ClickControl(dialog, 169, 51, 38, 14);  // Cancel
    EXPECT_TRUE(e2e::eventually([&] { return !e2e::viewable(x(), press.dialog); }, 5000));
}

// The open-file dialog's "List Files of Type" combo: a press drops its list, a click on an
// entry picks that type, and the file list shows its files.
TEST_F(DialogsTest, TheFileTypeListDropsDownAndAClickPicksAType) {
    const fs::path apps = home_.path() / "apps";
    fs::create_directories(apps);
    std::ofstream(apps / "prog.exe") << "MZ";
    std::ofstream(apps / "tool.bat") << "@echo off\r\n";
    ASSERT_NE(StartDock("[Main Options]\nPosition=Right\n[Slot 1]\nAppName=C:\\apps\\prog.exe\n"
                        "StartState=2\n"),
              None);
    Click(kScreenWidth - 38 + 1 + 19, 1 + 38 + 19, 3);
    Window options = WaitFor("BorDlg", "Application Options");
    ASSERT_NE(options, None);
    ClickControl(options, 229, 13, 36, 14);  // "Browse"
    Window browse = WaitFor("Win16Dialog", "Select a File");
    ASSERT_NE(browse, None);

    ClickControl(browse, 6, 114, 90, 10);  // the file-type combo's field
    Window list = WaitFor("ComboLBox", "");
    ASSERT_NE(list, None) << "the press drops the list down";
    const e2e::Geometry g = e2e::rootGeometry(x(), list);
    const e2e::Geometry combo = e2e::rootGeometry(x(), browse);
    EXPECT_GT(g.y, combo.y + 20 + 2 * 114) << "below the field";
    // "Programs", four types of program files and "All Files (*.*)", every row shown:
    // "Batch Files (*.BAT)" is the third.
    constexpr int kTypes = 6, kBatchRow = 2;
    const int row = (g.height - 2) / kTypes;
    Click(g.x + g.width / 2, g.y + 1 + kBatchRow * row + row / 2);
    EXPECT_TRUE(e2e::eventually([&] { return !e2e::viewable(x(), list); }, 5000))
        << "the choice closes the list";

    ClickControl(browse, 6, 32, 90, 12);  // the first file listed
    Key(XK_Return);
    ASSERT_TRUE(e2e::eventually([&] { return !e2e::viewable(x(), browse); }, 5000));
    ClickControl(options, 276, 124, 40, 28);  // OK
    ASSERT_TRUE(e2e::eventually([&] { return !e2e::viewable(x(), options); }, 5000));
    dock_->process().signal(SIGTERM);
    ASSERT_EQ(dock_->process().wait(10000), 0);
    std::string saved = e2e::iniValue(dock_->profile(), "Slot 1", "AppName").value_or("");
    dock_.reset();
    std::transform(saved.begin(), saved.end(), saved.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(saved, "c:\\apps\\tool.bat") << "the batch file was the one listed";
}

}  // namespace

#endif
