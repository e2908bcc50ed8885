// The dock as a citizen of a real desktop under openbox: answering the window manager's pings
// once each, named and typed as a desktop toolbar, on every workspace, never taking the focus,
// above when told, reserving its edge with "Max View", and shown however the window manager
// comes and goes.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
// clang-format off
#include "dock_process.h"
#include "x_session.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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
                          test_support::zDrive(RECORD_LAUNCH_PATH) + "\r\nStartState=2\r\n",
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

// An SVG icon that librsvg draws for ever is drawn by a process of its own: the dock is
// mapped, and answers the window manager's ping, while that drawing still spins.
TEST_F(DesktopTest, APingIsAnsweredWhileASpinningSvgIconIsDrawn) {
    const fs::path svg = home_.path() / "spins.svg";
    std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\">"
                          "<filter id=\"f\"><feTurbulence baseFrequency=\"0.05\" "
                          "numOctaves=\"1000000000\"/></filter>"
                          "<rect width=\"32\" height=\"32\" filter=\"url(#f)\"/></svg>";
    dock_.emplace(*session_, home_.path(),
                  "[Main Options]\r\nPosition=Right\r\n[Slot 1]\r\nAppName=" +
                      test_support::zDrive(RECORD_LAUNCH_PATH) +
                      "\r\nIconFile=" + test_support::zDrive(svg) + "\r\nStartState=2\r\n");
    Window dock = e2e::waitForWindow(x(), kDockClass, "", 10000);
    ASSERT_NE(dock, None);
    // The drawing starts once the dock has shown its first picture.
    const pid_t pid = dock_->process().pid();
    auto drawing = [pid] {
        std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                               "/children");
        std::string child;
        children >> child;
        return child;
    };
    ASSERT_TRUE(e2e::eventually([&] { return !drawing().empty(); }, 5000));
    Display* wm = XOpenDisplay(session_->name().c_str());
    ASSERT_NE(wm, nullptr);
    XSelectInput(wm, DefaultRootWindow(wm), SubstructureNotifyMask);
    constexpr long kStamp = 0x5C1;
    XEvent ping = pingOf(wm, dock, kStamp);
    XSendEvent(wm, dock, False, NoEventMask, &ping);
    XFlush(wm);
    bool answered = e2e::eventually(
        [&] {
            while (XPending(wm) > 0) {
                XEvent e;
                XNextEvent(wm, &e);
                if (e.type == ClientMessage && e.xclient.data.l[1] == kStamp) return true;
            }
            return false;
        },
        5000);
    const std::string stillDrawing = drawing();
    XCloseDisplay(wm);
    ASSERT_TRUE(answered);
    EXPECT_FALSE(stillDrawing.empty()) << "answered while the drawing ran, not after it";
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

// --- A desktop toolbar -------------------------------------------------------------------

bool hasAtom(Display* display, Window w, const char* property, const char* atom) {
    Atom wanted = XInternAtom(display, atom, False);
    for (Atom a : e2e::atomList(display, w, property))
        if (a == wanted) return true;
    return false;
}

std::pair<std::string, std::string> wmClassOf(Display* display, Window w) {
    XClassHint hint{};
    if (!XGetClassHint(display, w, &hint)) return {};
    std::pair<std::string, std::string> names{hint.res_name ? hint.res_name : "",
                                              hint.res_class ? hint.res_class : ""};
    XFree(hint.res_name);
    XFree(hint.res_class);
    return names;
}

// A request to the window manager about `w`, as EWMH pagers and clients send them.
void askWindowManager(Display* display, Window w, const char* type, std::vector<long> l) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display, type, False);
    e.xclient.format = 32;
    for (std::size_t i = 0; i < l.size() && i < 5; ++i) e.xclient.data.l[i] = l[i];
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(display, False);
}

void maximize(Display* display, Window w) {
    askWindowManager(
        display, w, "_NET_WM_STATE",
        {1, static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", 0)),
         static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", 0)), 1});
}

Window focusedWindow(Display* display) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

TEST_F(DesktopTest, TheDockIsNamedAndTypedAsADesktopToolbar) {
    StartDockWithAProgram();
    Window dock = e2e::waitForWindow(x(), kDockClass, "", 10000);
    ASSERT_NE(dock, None);
    EXPECT_EQ(wmClassOf(x(), dock), (std::pair<std::string, std::string>{"pellamor", "Pellamor"}));
    EXPECT_EQ(e2e::windowName(x(), dock), kDockClass);
    EXPECT_EQ(e2e::cardinalList(x(), dock, "_NET_WM_PID"),
              std::vector<long>{dock_->process().pid()});
    XTextProperty machine{};
    ASSERT_TRUE(XGetWMClientMachine(x(), dock, &machine));
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(machine.value), machine.nitems), host);
    XFree(machine.value);
    EXPECT_EQ(e2e::atomList(x(), dock, "_NET_WM_WINDOW_TYPE"),
              std::vector<Atom>{XInternAtom(x(), "_NET_WM_WINDOW_TYPE_UTILITY", False)});
    EXPECT_TRUE(e2e::eventually([&] {
        return hasAtom(x(), dock, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR") &&
               hasAtom(x(), dock, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_PAGER");
    }));
    std::vector<long> desktop = e2e::cardinalList(x(), dock, "_NET_WM_DESKTOP");
    ASSERT_EQ(desktop.size(), 1u);
    EXPECT_EQ(desktop[0] & 0xFFFFFFFF, 0xFFFFFFFF) << "every workspace";
    XWMHints* hints = XGetWMHints(x(), dock);
    ASSERT_NE(hints, nullptr);
    EXPECT_TRUE((hints->flags & InputHint) && !hints->input) << "the dock refuses the focus";
    XFree(hints);

    e2e::clickAt(x(), 622, 20, 3);
    Window dialog = e2e::waitForWindow(x(), "BorDlg", "Pellamor Main Options", 10000);
    ASSERT_NE(dialog, None);
    EXPECT_EQ(wmClassOf(x(), dialog),
              (std::pair<std::string, std::string>{"pellamor", "Pellamor"}));
    EXPECT_FALSE(hasAtom(x(), dialog, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(e2e::eventually([&] { return focusedWindow(x()) == dialog; }))
        << "a dialog takes the focus";
}

TEST_F(DesktopTest, TheDockStaysOnEveryWorkspace) {
    StartDockWithAProgram();
    Window dock = e2e::waitForWindow(x(), kDockClass, "", 10000);
    ASSERT_NE(dock, None);
    e2e::OtherWindow other(x(), "Other", "other", {100, 100, 200, 100});
    ASSERT_TRUE(e2e::eventually([&] { return e2e::viewable(x(), other.id()); }));
    askWindowManager(x(), DefaultRootWindow(x()), "_NET_CURRENT_DESKTOP", {1, CurrentTime});
    EXPECT_TRUE(e2e::eventually([&] { return !e2e::viewable(x(), other.id()); }))
        << "the other program stays behind on its workspace";
    EXPECT_TRUE(e2e::viewable(x(), dock));
    askWindowManager(x(), DefaultRootWindow(x()), "_NET_CURRENT_DESKTOP", {0, CurrentTime});
    EXPECT_TRUE(e2e::eventually([&] { return e2e::viewable(x(), other.id()); }));
}

// The user types in another program's window and clicks the dock: the keys still go there.
TEST_F(DesktopTest, AClickOnASlotLeavesTheFocusWithTheOtherProgram) {
    StartDockWithAProgram();
    Window dock = e2e::waitForWindow(x(), kDockClass, "", 10000);
    ASSERT_NE(dock, None);
    e2e::OtherWindow other(x(), "Other", "other", {100, 100, 200, 100});
    ASSERT_TRUE(e2e::eventually([&] { return e2e::viewable(x(), other.id()); }));
    askWindowManager(x(), other.id(), "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
    ASSERT_TRUE(e2e::eventually([&] { return focusedWindow(x()) == other.id(); }, 3000));
    e2e::clickAt(x(), 622, 96, 1);  // an empty slot
    e2e::clickAt(x(), 622, 58, 1);  // the program's slot
    e2e::sleepMillis(300);
    EXPECT_EQ(focusedWindow(x()), other.id());
}

// The user works in another program, then right-clicks the dock: the dialog takes the keys,
// though the dock it belongs to never had the focus.
TEST_F(DesktopTest, ADialogOpenedFromTheDockTakesTheFocusFromTheOtherProgram) {
    StartDockWithAProgram();
    ASSERT_NE(e2e::waitForWindow(x(), kDockClass, "", 10000), None);
    e2e::OtherWindow other(x(), "Other", "other", {100, 100, 200, 100});
    ASSERT_TRUE(e2e::eventually([&] { return e2e::viewable(x(), other.id()); }));
    askWindowManager(x(), other.id(), "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
    ASSERT_TRUE(e2e::eventually([&] { return focusedWindow(x()) == other.id(); }, 3000));
    e2e::clickAt(x(), 622, 58, 3);
    Window dialog = e2e::waitForWindow(x(), "BorDlg", "Application Options", 10000);
    ASSERT_NE(dialog, None);
    EXPECT_TRUE(e2e::eventually([&] { return focusedWindow(x()) == dialog; }, 3000))
        << "the dialog has the focus";
    PressKeys({XK_Escape});
    EXPECT_TRUE(e2e::eventually([&] { return !e2e::viewable(x(), dialog); }, 3000))
        << "Escape reached the dialog";
}

struct MaxViewCase {
    const char* name;
    const char* maxView;
    int width;  // of the other program's maximized window, frame included
};

class MaxViewTest : public DesktopTest, public testing::WithParamInterface<MaxViewCase> {};

TEST_P(MaxViewTest, AMaximizedWindowLeavesTheStripFreeOnlyWithMaxView) {
    dock_.emplace(
        *session_, home_.path(),
        std::string("[Main Options]\r\nPosition=Right\r\nMaxView=") + GetParam().maxView + "\r\n");
    ASSERT_NE(e2e::waitForWindow(x(), kDockClass, "", 10000), None);
    e2e::OtherWindow other(x(), "Other", "other", {100, 100, 200, 100});
    ASSERT_TRUE(e2e::eventually([&] { return e2e::viewable(x(), other.id()); }));
    maximize(x(), other.id());
    EXPECT_TRUE(e2e::eventually([&] {
        e2e::Geometry g = e2e::frameGeometry(x(), other.id());
        return g.x == 0 && g.width == GetParam().width;
    })) << "the frame is "
        << e2e::frameGeometry(x(), other.id()).width << " wide";
}

INSTANTIATE_TEST_SUITE_P(Desktop, MaxViewTest,
                         testing::Values(MaxViewCase{"On", "Yes", 602},
                                         MaxViewCase{"Off", "No", 640}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StackingCase {
    const char* name;
    const char* alwaysOnTop;
    bool dockAbove;
};

class StackingTest : public DesktopTest, public testing::WithParamInterface<StackingCase> {};

// Another program's window raised over the dock covers it only when it is not always on top.
TEST_P(StackingTest, ARaisedWindowCoversTheDockOnlyWithoutAlwaysOnTop) {
    dock_.emplace(*session_, home_.path(),
                  std::string("[Main Options]\r\nPosition=Right\r\nAlwaysOnTop=") +
                      GetParam().alwaysOnTop + "\r\n");
    Window dock = e2e::waitForWindow(x(), kDockClass, "", 10000);
    ASSERT_NE(dock, None);
    e2e::OtherWindow other(x(), "Other", "other", {500, 100, 200, 100});
    ASSERT_TRUE(e2e::eventually([&] { return e2e::viewable(x(), other.id()); }));
    e2e::sleepMillis(200);
    XRaiseWindow(x(), other.id());
    askWindowManager(x(), other.id(), "_NET_ACTIVE_WINDOW", {1, CurrentTime, 0});
    Window top = GetParam().dockAbove ? dock : other.id();
    EXPECT_TRUE(e2e::eventually(
        [&] {
            return e2e::stackingOrder(x(), {dock, other.id()}).front() == top;
        },
        3000));
}

INSTANTIATE_TEST_SUITE_P(Desktop, StackingTest,
                         testing::Values(StackingCase{"AlwaysOnTop", "Yes", true},
                                         StackingCase{"Ordinary", "No", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another client writes over the dock's hints; the dock puts its own back, once, and rests.
TEST_F(DesktopTest, HintsOverwrittenByAnotherClientComeBack) {
    dock_.emplace(*session_, home_.path(), "[Main Options]\r\nPosition=Right\r\nMaxView=Yes\r\n");
    Window dock = e2e::waitForWindow(x(), kDockClass, "", 10000);
    ASSERT_NE(dock, None);
    Atom skipTaskbar = XInternAtom(x(), "_NET_WM_STATE_SKIP_TASKBAR", False);
    ASSERT_TRUE(e2e::eventually(
        [&] { return hasAtom(x(), dock, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR"); }));
    std::vector<long> struts = e2e::cardinalList(x(), dock, "_NET_WM_STRUT_PARTIAL");
    ASSERT_EQ(struts.size(), 12u);

    Display* other = XOpenDisplay(session_->name().c_str());
    ASSERT_NE(other, nullptr);
    Atom normal = XInternAtom(other, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    XChangeProperty(other, dock, XInternAtom(other, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&normal), 1);
    XDeleteProperty(other, dock, XInternAtom(other, "_NET_WM_STRUT_PARTIAL", False));
    std::vector<Atom> states = e2e::atomList(x(), dock, "_NET_WM_STATE");
    std::erase(states, skipTaskbar);
    XChangeProperty(other, dock, XInternAtom(other, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(states.data()),
                    static_cast<int>(states.size()));
    XSync(other, False);
    XCloseDisplay(other);

    EXPECT_TRUE(e2e::eventually([&] {
        return e2e::atomList(x(), dock, "_NET_WM_WINDOW_TYPE") ==
               std::vector<Atom>{XInternAtom(x(), "_NET_WM_WINDOW_TYPE_DOCK", False)};
    })) << "the type of a dock that reserves its edge";
    EXPECT_TRUE(e2e::eventually([&] {
        return e2e::cardinalList(x(), dock, "_NET_WM_STRUT_PARTIAL") == struts;
    })) << "the struts";
    EXPECT_TRUE(e2e::eventually([&] {
        return hasAtom(x(), dock, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR");
    })) << "the state, through the window manager";

    pid_t pid = dock_->process().pid();
    e2e::sleepMillis(300);
    long before = contextSwitches(pid);
    e2e::sleepMillis(2000);
    EXPECT_LT(contextSwitches(pid) - before, 30) << "no ping-pong with the window manager";
}

// --- Window managers that come and go ------------------------------------------------------

std::map<std::string, std::string> windowManagerEnvironment(const e2e::XSession& session) {
    return {{"DISPLAY", session.name()},
            {"HOME", session.home().string()},
            {"XDG_CONFIG_HOME", (session.home() / ".config").string()}};
}

// The dock's window once it is viewable at the right edge's place, framed by the window
// manager when `managed`; None when it is not within the wait.
Window dockShownAtItsPlace(Display* display, bool managed) {
    Window shown = None;
    e2e::eventually(
        [&] {
            Window w = e2e::waitForWindow(display, kDockClass, "", 0);
            if (w == None || e2e::frameGeometry(display, w) != e2e::Geometry{602, 0, 40, 482})
                return false;
            if (managed && e2e::cardinalList(display, w, "WM_STATE").empty()) return false;
            shown = w;
            return true;
        },
        10000);
    return shown;
}

// As a session's autostart does: the window manager and the dock at the same moment, on a
// fresh display, again and again, the dock a few milliseconds later or not each time, so
// some of its map requests reach the window manager while it is still starting (which may
// sit on them).
TEST(WindowManagerArrival, TheDockStartedWithTheWindowManagerAppearsEveryTime) {
    constexpr int kStarts = 12;
    constexpr int kStaggerMillis = 15;
    int shown = 0;
    for (int start = 0; start < kStarts; ++start) {
        e2e::XSession session({.windowManager = false});
        e2e::TempDir home;
        e2e::Child windowManager({"/usr/bin/openbox", "--sm-disable"},
                                 windowManagerEnvironment(session), -1, true);
        e2e::sleepMillis(kStaggerMillis * (start % 6));
        e2e::Dock dock(session, home.path());
        if (dockShownAtItsPlace(session.display(), true) != None) ++shown;
        dock.process().signal(SIGTERM);
        EXPECT_EQ(dock.process().wait(10000), 0);
    }
    EXPECT_EQ(shown, kStarts);
}

TEST(WindowManagerArrival, WithoutAWindowManagerTheDockAppearsAtItsPlace) {
    e2e::XSession session({.windowManager = false});
    e2e::TempDir home;
    e2e::Dock dock(session, home.path());
    EXPECT_NE(dockShownAtItsPlace(session.display(), false), None);
}

// A window manager started after the dock takes it on as it stands.
TEST(WindowManagerArrival, AWindowManagerStartedLaterTakesTheDockOn) {
    e2e::XSession session({.windowManager = false});
    e2e::TempDir home;
    e2e::Dock dock(session, home.path(), "[Main Options]\r\nAlwaysOnTop=Yes\r\n");
    ASSERT_NE(dockShownAtItsPlace(session.display(), false), None);
    e2e::Child windowManager({"/usr/bin/openbox", "--sm-disable"},
                             windowManagerEnvironment(session), -1, true);
    Window w = dockShownAtItsPlace(session.display(), true);
    ASSERT_NE(w, None);
    EXPECT_TRUE(e2e::eventually(
        [&] { return hasAtom(session.display(), w, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE"); }));
}

// `openbox --replace` while the dock runs: the new window manager finds it mapped at its place,
// above, and keeping its edge.
TEST(WindowManagerArrival, AReplacedWindowManagerKeepsTheDockPlacedAboveAndReserving) {
    e2e::XSession session;
    Display* x = session.display();
    e2e::TempDir home;
    e2e::Dock dock(session, home.path(),
                   "[Main Options]\r\nPosition=Right\r\nAlwaysOnTop=Yes\r\nMaxView=Yes\r\n");
    ASSERT_NE(dockShownAtItsPlace(x, true), None);
    auto workArea = [&] { return e2e::cardinalList(x, DefaultRootWindow(x), "_NET_WORKAREA"); };
    ASSERT_TRUE(e2e::eventually([&] { return workArea().size() >= 4 && workArea()[2] == 602; }));
    std::vector<long> before =
        e2e::cardinalList(x, DefaultRootWindow(x), "_NET_SUPPORTING_WM_CHECK");

    e2e::Child replacement({"/usr/bin/openbox", "--sm-disable", "--replace"},
                           windowManagerEnvironment(session), -1, true);
    ASSERT_TRUE(e2e::eventually([&] {
        std::vector<long> now =
            e2e::cardinalList(x, DefaultRootWindow(x), "_NET_SUPPORTING_WM_CHECK");
        return !now.empty() && now != before;
    })) << "the new window manager took over";
    Window w = dockShownAtItsPlace(x, true);
    ASSERT_NE(w, None);
    EXPECT_TRUE(
        e2e::eventually([&] { return hasAtom(x, w, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE"); }));
    EXPECT_TRUE(e2e::eventually([&] { return workArea().size() >= 4 && workArea()[2] == 602; }))
        << "the edge stays reserved";
    e2e::OtherWindow other(x, "Other", "other", {500, 100, 200, 100});
    ASSERT_TRUE(e2e::eventually([&] { return e2e::viewable(x, other.id()); }));
    XRaiseWindow(x, other.id());
    e2e::sleepMillis(200);
    EXPECT_EQ(e2e::stackingOrder(x, {w, other.id()}).front(), w) << "still above";
    dock.process().signal(SIGTERM);
    EXPECT_EQ(dock.process().wait(10000), 0);
}

}  // namespace

#endif
