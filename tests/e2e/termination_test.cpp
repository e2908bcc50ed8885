// A request to end (SIGTERM, SIGHUP, SIGINT) ends the dock in every state it can be in: a box
// shown before the message loop runs, a box shown by the loop itself, modal dialogs, dialogs
// and boxes nested in dialogs, a slot held in a drag, and the wait for a started program's
// first window. Each ends promptly, with the status of that state's normal end, and saves
// what it can.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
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
// An end takes some milliseconds; a lost request lasted until a second one came. The bound
// only tells the two apart, on a machine as loaded as it may be.
constexpr int kEndMillis = 5000;

constexpr const char* kEditSlot = "[Slot 1]\nAppName=C:\\TOOLS\\EDIT.EXE\nStartState=2\n";

struct Ending {
    std::optional<int> status;  // nothing: still running at the bound
    int millis = 0;
};

class TerminationTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        session_.start({.width = kScreenWidth, .height = kScreenHeight});
    }
    static void TearDownTestSuite() { session_.reset(); }
    void SetUp() override {
        SESSION_OR_FAIL(session_);
        fs::create_directories(home_.path() / "TOOLS");
        std::ofstream(home_.path() / "TOOLS" / "EDIT.EXE") << "MZ";
    }
    void TearDown() override {
        e2e::pressButton(x(), 1, false);  // a drag's button is never left down
        dock_.reset();
    }
    Display* x() { return session_->display(); }
    fs::path profile() const { return dock_->profile(); }

    void StartDock(const std::string& profile, std::map<std::string, std::string> env = {}) {
        dock_.emplace(*session_, home_.path(), profile, std::move(env));
    }
    // `options`: more lines of [Main Options].
    Window StartDockOnTheRight(const std::string& options, const std::string& slots = {}) {
        StartDock("[Main Options]\nPosition=Right\n" + options + slots);
        return WaitFor("Pellamor v1.0", "");
    }
    Window WaitFor(const std::string& cls, const std::string& title) {
        return e2e::waitForWindow(x(), cls, title, 10000);
    }
    // The centre of slot `slot` of a dock on the right edge.
    static int SlotX() { return kScreenWidth - 38 + 1 + 19; }
    static int SlotY(int slot) { return 1 + 38 * slot + 19; }
    void RightClickSlot(int slot) { e2e::clickAt(x(), SlotX(), SlotY(slot), 3); }
    // A control's centre, from its place in dialog units: the client area starts 1 pixel
    // right of and 20 below the dialog's corner, and a unit is 2 pixels.
    void ClickControl(Window dialog, int ux, int uy, int ucx, int ucy) {
        const e2e::Geometry g = e2e::rootGeometry(x(), dialog);
        e2e::clickAt(x(), g.x + 1 + 2 * ux + ucx, g.y + 20 + 2 * uy + ucy, 1);
    }
    void Key(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(x(), sym);
        XTestFakeKeyEvent(x(), code, True, CurrentTime);
        XTestFakeKeyEvent(x(), code, False, CurrentTime);
        XSync(x(), False);
    }

    Ending End(int signal) {
        const auto sent = std::chrono::steady_clock::now();
        dock_->process().signal(signal);
        Ending ending;
        ending.status = dock_->process().wait(kEndMillis);
        ending.millis = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now() - sent)
                                             .count());
        return ending;
    }
    // Ends the dock with `signal`: it must end within the bound with `status`.
    void ExpectEndsWith(int signal, int status) {
        const Ending ending = End(signal);
        ASSERT_TRUE(ending.status.has_value()) << "still running " << kEndMillis << " ms after";
        EXPECT_EQ(*ending.status, status);
        RecordProperty("end_millis", ending.millis);
    }
    std::string SavedAppName(int section) {
        return e2e::iniValue(profile(), "Slot " + std::to_string(section), "AppName").value_or("");
    }

    e2e::TempDir home_;
    std::optional<e2e::Dock> dock_;
    static e2e::SuiteSession session_;
};

e2e::SuiteSession TerminationTest::session_;

// No memory for the slots: the error box comes before the dock's window and its loop. The
// request closes it, and the dock ends as it does when the box is answered.
TEST_F(TerminationTest, InTheStartUpBoxBeforeTheLoop) {
    StartDock("[Main Options]\nPosition=Right\n", {{"WIN16_ALLOC_LIMIT", "64"}});
    ASSERT_NE(WaitFor("Win16MessageBox", "Pellamor Error"), None);
    ExpectEndsWith(SIGTERM, 253);  // -3, as a byte
}

// The box that says the profile cannot be read is shown by the loop as it first goes idle;
// the file, a folder here, is left as it was.
TEST_F(TerminationTest, InTheBoxThatSaysTheProfileCannotBeRead) {
    fs::create_directories(home_.path() / "windows" / "pellamor.ini");  // the Dock's profile
    StartDock({});
    ASSERT_TRUE(fs::is_directory(profile()));
    ASSERT_NE(WaitFor("Win16MessageBox", "Pellamor"), None);
    ExpectEndsWith(SIGTERM, 0);
    EXPECT_TRUE(fs::is_directory(profile()));
}

TEST_F(TerminationTest, InTheExitWindowsConfirmation) {
    ASSERT_NE(StartDockOnTheRight("WinExitActive=Yes\nWinExitConfirm=Yes\n", kEditSlot), None);
    e2e::movePointer(x(), SlotX(), SlotY(1));
    for (int click = 0; click < 2; ++click) {
        e2e::pressButton(x(), 1, true);
        e2e::pressButton(x(), 1, false);
        e2e::sleepMillis(40);
    }
    ASSERT_NE(WaitFor("Win16MessageBox", "Pellamor"), None);
    ExpectEndsWith(SIGHUP, 0);
    EXPECT_EQ(SavedAppName(1), "C:\\TOOLS\\EDIT.EXE");
}

TEST_F(TerminationTest, InMainOptions) {
    ASSERT_NE(StartDockOnTheRight({}, kEditSlot), None);
    RightClickSlot(0);
    ASSERT_NE(WaitFor("BorDlg", "Pellamor Main Options"), None);
    ExpectEndsWith(SIGINT, 0);
    EXPECT_EQ(SavedAppName(1), "C:\\TOOLS\\EDIT.EXE");
}

// A dialog with only OK: the close that a request to end asks for is not its answer.
TEST_F(TerminationTest, InClockOptions) {
    ASSERT_NE(StartDockOnTheRight("ClockActive=Yes\n"), None);
    RightClickSlot(1);
    ASSERT_NE(WaitFor("BorDlg", "Clock Options"), None);
    ExpectEndsWith(SIGTERM, 0);
}

// The open-file dialog over Application Options: two modal loops inside the dock's.
TEST_F(TerminationTest, InTheOpenFileDialogOverApplicationOptions) {
    ASSERT_NE(StartDockOnTheRight({}, kEditSlot), None);
    RightClickSlot(1);
    const Window options = WaitFor("BorDlg", "Application Options");
    ASSERT_NE(options, None);
    ClickControl(options, 229, 13, 36, 14);  // "Browse"
    ASSERT_NE(WaitFor("Win16Dialog", "Select a File"), None);
    ExpectEndsWith(SIGHUP, 0);
    EXPECT_EQ(SavedAppName(1), "C:\\TOOLS\\EDIT.EXE");
}

// A message box over Mail Check Options: a frequency that is no number is refused.
TEST_F(TerminationTest, InAMessageBoxOverADialog) {
    ASSERT_NE(StartDockOnTheRight("MailActive=Yes\n"), None);
    RightClickSlot(1);
    const Window mail = WaitFor("BorDlg", "Mail Check Options");
    ASSERT_NE(mail, None);
    ClickControl(mail, 90, 21, 8, 6);  // the frequency
    Key(XK_End);
    for (int i = 0; i < 4; ++i) Key(XK_BackSpace);
    Key(XK_x);
    Key(XK_Return);
    ASSERT_NE(WaitFor("Win16MessageBox", "Pellamor"), None);
    ExpectEndsWith(SIGINT, 0);
}

// The slot held in a drag goes back to its place before the save.
TEST_F(TerminationTest, DuringADrag) {
    ASSERT_NE(StartDockOnTheRight({}, kEditSlot), None);
    e2e::movePointer(x(), SlotX(), SlotY(1));
    e2e::pressButton(x(), 1, true);
    e2e::glidePointer(x(), SlotX(), SlotY(1), SlotX(), SlotY(2));
    ASSERT_TRUE(e2e::eventually([&] { return e2e::pointerGrabbed(x()); }, 5000))
        << "the drag holds the pointer";
    ExpectEndsWith(SIGTERM, 0);
    EXPECT_EQ(SavedAppName(1), "C:\\TOOLS\\EDIT.EXE");
    EXPECT_EQ(SavedAppName(2), "");
}

// A started program that shows no window keeps the dock waiting for it for up to two
// seconds; a logout does not wait for that. The program tells its process id once it runs.
TEST_F(TerminationTest, WhileAStartedProgramIsAwaited) {
    constexpr int kWithinTheWait = 1500;  // the wait itself lasts 2000 ms from the start
    const fs::path script = home_.path() / "quiet.sh";
    const fs::path started = home_.path() / "started";
    std::ofstream(script) << "#!/bin/sh\necho $$ > '" << started.string() << ".new'\nmv '"
                          << started.string() << ".new' '" << started.string()
                          << "'\nexec sleep 60\n";
    fs::permissions(script, fs::perms::owner_all);
    ASSERT_NE(StartDockOnTheRight(
                  {}, "[Slot 1]\nAppName=" + test_support::zDrive(script) + "\nStartState=1\n"),
              None);
    e2e::movePointer(x(), SlotX(), SlotY(1));
    for (int click = 0; click < 2; ++click) {
        e2e::pressButton(x(), 1, true);
        e2e::pressButton(x(), 1, false);
        e2e::sleepMillis(40);
    }
    ASSERT_TRUE(e2e::eventually([&] { return fs::exists(started); }, 5000)) << "not started";
    pid_t program = 0;
    std::ifstream(started) >> program;
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (pid > 0) kill(pid, SIGKILL);
        }
    } reaper{program};
    const Ending ending = End(SIGTERM);
    ASSERT_TRUE(ending.status.has_value());
    EXPECT_EQ(*ending.status, 0);
    EXPECT_LT(ending.millis, kWithinTheWait) << "the dock waited for the program";
}

}  // namespace

#endif
