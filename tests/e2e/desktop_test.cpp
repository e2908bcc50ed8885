// The dock among the window manager's protocols on a real desktop: the window manager's
// liveness pings are answered, once each, and leave the dock idle.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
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

constexpr const char* kDockClass = "Pellamor v1.0";

// Voluntary and involuntary context switches of a process so far.
long contextSwitches(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    long total = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.find("ctxt_switches:") == std::string::npos) continue;
        std::istringstream in(line.substr(line.find(':') + 1));
        long n = 0;
        in >> n;
        total += n;
    }
    return total;
}

std::string dosPathOf(const fs::path& unix) {  // through drive Z:, the root
    std::string dos = "Z:" + unix.string();
    for (char& c : dos)
        if (c == '/') c = '\\';
    return dos;
}

class DesktopTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_.start(); }
    static void TearDownTestSuite() { session_.reset(); }
    void SetUp() override { SESSION_OR_FAIL(session_); }
    Display* x() { return session_->display(); }

    // A dock on the right edge whose slot 1 starts the recording program, shown normally.
    void StartDockWithAProgram() {
        record_ = home_.path() / "launch.rec";
        dock_.emplace(*session_, home_.path(),
                      "[Main Options]\r\nPosition=Right\r\n[Slot 1]\r\nAppName=" +
                          dosPathOf(RECORD_LAUNCH_PATH) + "\r\nStartState=2\r\n",
                      std::map<std::string, std::string>{{"RECORD_LAUNCH_FILE", record_.string()}});
    }

    // A double click on slot 1 (centre 622, 58), until the program has run.
    ::testing::AssertionResult LaunchSlotOne() {
        e2e::movePointer(x(), 622, 58);
        for (int click = 0; click < 2; ++click) {
            e2e::pressButton(x(), 1, true);
            e2e::pressButton(x(), 1, false);
            e2e::sleepMillis(40);
        }
        if (e2e::eventually([&] { return fs::exists(record_); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the slot's program did not run";
    }

    void PressKeys(std::initializer_list<KeySym> keys) {
        for (KeySym k : keys) XTestFakeKeyEvent(x(), XKeysymToKeycode(x(), k), True, CurrentTime);
        for (auto k = std::rbegin(keys); k != std::rend(keys); ++k)
            XTestFakeKeyEvent(x(), XKeysymToKeycode(x(), *k), False, CurrentTime);
        XSync(x(), False);
    }

    e2e::TempDir home_;
    fs::path record_;
    std::optional<e2e::Dock> dock_;
    static e2e::SuiteSession session_;
};

e2e::SuiteSession DesktopTest::session_;

// What a window manager sends to learn whether a client still handles its events.
XEvent pingOf(Display* display, Window client, long stamp) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = client;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "_NET_WM_PING", False));
    e.xclient.data.l[1] = stamp;
    e.xclient.data.l[2] = static_cast<long>(client);
    return e;
}

// After a launch the dock watches the root window, where answers to pings go too; a ping
// sent as a window manager sends it comes back exactly once, as the same event addressed to
// the root.
TEST_F(DesktopTest, APingIsAnsweredOnceAlsoWhileTheDockWatchesTheRoot) {
    StartDockWithAProgram();
    Window dock = e2e::waitForWindow(x(), kDockClass, "", 10000);
    ASSERT_NE(dock, None);
    ASSERT_TRUE(LaunchSlotOne());

    Display* wm = XOpenDisplay(session_->name().c_str());
    ASSERT_NE(wm, nullptr);
    Window root = DefaultRootWindow(wm);
    XSelectInput(wm, root, SubstructureNotifyMask);
    constexpr long kStamp = 0x5EED;
    XEvent ping = pingOf(wm, dock, kStamp);
    XSendEvent(wm, dock, False, NoEventMask, &ping);
    XFlush(wm);

    std::vector<XClientMessageEvent> answers;
    auto collect = [&] {
        while (XPending(wm) > 0) {
            XEvent e;
            XNextEvent(wm, &e);
            if (e.type == ClientMessage && e.xclient.data.l[0] == ping.xclient.data.l[0] &&
                e.xclient.data.l[1] == kStamp)
                answers.push_back(e.xclient);
        }
        return false;
    };
    e2e::eventually([&] { return collect() || !answers.empty(); }, 5000);
    e2e::eventually(collect, 1000);  // time for an answer to the answer, were there one
    XCloseDisplay(wm);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].window, root);
    EXPECT_EQ(answers[0].data.l[2], static_cast<long>(dock)) << "the rest of the ping unchanged";
    EXPECT_EQ(answers[0].message_type, ping.xclient.message_type);
}

// A launch (the dock then watches the root), Main Options, and the window manager's close
// key, which pings the window it closes: afterwards the dock sleeps, and ends at once.
TEST_F(DesktopTest, TheDockStaysIdleAfterTheWindowManagerClosesItsDialog) {
    StartDockWithAProgram();
    Window dock = e2e::waitForWindow(x(), kDockClass, "", 10000);
    ASSERT_NE(dock, None);
    ASSERT_TRUE(LaunchSlotOne());
    e2e::clickAt(x(), 622, 20, 3);
    Window dialog = e2e::waitForWindow(x(), "BorDlg", "Pellamor Main Options", 10000);
    ASSERT_NE(dialog, None);
    PressKeys({XK_Alt_L, XK_F4});
    e2e::sleepMillis(500);  // the window manager's close, its ping and the answer

    pid_t pid = dock_->process().pid();
    long before = contextSwitches(pid);
    e2e::sleepMillis(3000);
    long during = contextSwitches(pid) - before;
    EXPECT_LT(during, 30) << "context switches of the dock in 3 s";

    dock_->process().signal(SIGTERM);
    EXPECT_EQ(dock_->process().wait(1000), 0) << "a sleeping dock ends at once";
}

}  // namespace

#endif
