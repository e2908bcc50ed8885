// The dock on its edge under the window managers of a Debian desktop: with "Max View" its
// strip reserved, then dialogs, second copies, edge changes, "Max View" switched while it shows
// and the window manager restarted. After each the dock lies exactly on its edge, and a click
// still reaches it: a right click on its own slot opens Main Options.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>
// clang-format off
#include "dock_process.h"
#include "x_session.h"
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

#ifdef PELLAMOR_EXE

namespace {

constexpr const char* kDockClass = "Pellamor v1.0";
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kHeldMillis = 700;  // past the double-click time, 500

struct Manager {
    const char* name;
    std::vector<std::string> command;
    const char* settingsFile = nullptr;  // in the home, written before the start
    const char* settings = nullptr;
    bool sessionBus = false;  // it reads its settings over D-Bus (xfwm4, from xfconfd)
};

// fluxbox's own bar lies along the bottom edge, where the dock's slot 0 is looked for.
const Manager kManagers[] = {
    {"openbox", {"/usr/bin/openbox", "--sm-disable"}},
    {"xfwm4",
     {"/usr/bin/xfwm4", "--compositor=off", "--sm-client-disable"},
     nullptr,
     nullptr,
     true},
    {"mutter", {"/usr/bin/mutter", "--x11", "--replace", "--sm-disable"}},
    {"metacity", {"/usr/bin/metacity", "--replace", "--sm-disable"}},
    {"fluxbox", {"/usr/bin/fluxbox"}, ".fluxbox/init", "session.screen0.toolbar.visible: false\n"},
    {"icewm", {"/usr/bin/icewm"}},
};

enum class Edge { Left, Right, Top, Bottom };

const char* nameOf(Edge edge) {
    switch (edge) {
        case Edge::Left:
            return "Left";
        case Edge::Right:
            return "Right";
        case Edge::Top:
            return "Top";
        case Edge::Bottom:
            return "Bottom";
    }
    return "";
}

// The dock's corner on its edge and its thickness, 40 pixels across; its length is the screen's
// or, right after the start, 2 pixels more.
bool onEdge(const e2e::Geometry& g, Edge edge) {
    bool row = edge == Edge::Top || edge == Edge::Bottom;
    int x = edge == Edge::Right ? kWidth - 38 : 0;
    int y = edge == Edge::Bottom ? kHeight - 38 : 0;
    int length = row ? g.width : g.height;
    int screen = row ? kWidth : kHeight;
    return g.x == x && g.y == y && (row ? g.height : g.width) == 40 &&
           (length == screen || length == screen + 2);
}

// The centre of slot 0 on the screen.
std::pair<int, int> slotZero(Edge edge) {
    return {edge == Edge::Right ? kWidth - 38 + 1 + 19 : 1 + 19,
            edge == Edge::Bottom ? kHeight - 38 + 1 + 19 : 1 + 19};
}

// The slot `i` places along a column dock's slot 0.
std::pair<int, int> slotOfColumn(int i) {
    return {1 + 19, 1 + 38 * i + 19};
}

// A session bus of the test's own, which the window manager's settings service is started on
// and ends with.
std::string busAddress(const e2e::XSession& session) {
    return "unix:path=" + (session.home() / "bus").string();
}

std::map<std::string, std::string> managerEnvironment(const e2e::XSession& session) {
    return {{"DISPLAY", session.name()},
            {"HOME", session.home().string()},
            {"XDG_CONFIG_HOME", (session.home() / ".config").string()},
            {"DBUS_SESSION_BUS_ADDRESS", busAddress(session)},
            {"NO_AT_BRIDGE", "1"}};
}

class DockEdgeTest : public ::testing::TestWithParam<Manager> {
  protected:
    void SetUp() override {
        session_.emplace(e2e::SessionOptions{.windowManager = false});
        if (GetParam().sessionBus) {
            bus_.emplace(std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork",
                                                  "--address=" + busAddress(*session_)},
                         std::map<std::string, std::string>{}, -1, true);
            ASSERT_TRUE(e2e::eventually(
                [&] { return std::filesystem::exists(session_->home() / "bus"); }, 5000))
                << "no session bus";
        }
        StartManager();
    }
    void TearDown() override {
        if (dock_ && dock_->process().running()) {
            dock_->process().signal(SIGTERM);
            EXPECT_EQ(dock_->process().wait(10000), 0);
        }
        dock_.reset();
        manager_.reset();
        bus_.reset();
        session_.reset();
    }
    Display* x() { return session_->display(); }

    void StartManager() {
        if (const char* file = GetParam().settingsFile) {
            std::filesystem::path path = session_->home() / file;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << GetParam().settings;
        }
        manager_.emplace(GetParam().command, managerEnvironment(*session_), -1, true);
        ASSERT_TRUE(session_->waitForWindowManager()) << GetParam().name << " did not start";
    }
    // Ends the window manager as a session's restart does, and starts it again. One that does
    // not end in time (fluxbox, now and then) is killed, as a crash ends it.
    void RestartManager() {
        manager_->signal(SIGTERM);
        if (!manager_->wait(2000)) manager_->signal(SIGKILL);
        ASSERT_TRUE(manager_->wait(5000).has_value()) << GetParam().name << " did not end";
        manager_.reset();
        StartManager();
    }

    Window StartDock(Edge edge, bool maxView, const std::string& more = {}) {
        edge_ = edge;
        dock_.emplace(*session_, home_.path(),
                      std::string("[Main Options]\r\nPosition=") + nameOf(edge) +
                          "\r\nMaxView=" + (maxView ? "Yes" : "No") + "\r\n" + more);
        dockWindow_ = e2e::waitForWindow(x(), kDockClass, "", 10000);
        return dockWindow_;
    }
    // A second start while the dock runs: refused, and the running dock is shown.
    void StartSecondCopy() {
        e2e::Dock second(*session_, home_.path(),
                         std::nullopt);  // the running dock's profile as it is
        EXPECT_EQ(second.process().wait(10000), 255) << "a second copy runs";
    }

    std::string Where() {
        e2e::Geometry g = e2e::rootGeometry(x(), dockWindow_);
        return std::to_string(g.x) + ", " + std::to_string(g.y) + ", " + std::to_string(g.width) +
               " x " + std::to_string(g.height);
    }
    // On its edge, viewable, and still there a moment later, when a window manager that moves
    // it has had its turn.
    ::testing::AssertionResult StaysOnItsEdge() {
        auto there = [&] {
            return e2e::viewable(x(), dockWindow_) &&
                   onEdge(e2e::rootGeometry(x(), dockWindow_), edge_);
        };
        if (!e2e::eventually(there, 5000))
            return ::testing::AssertionFailure() << "the dock is at " << Where();
        e2e::sleepMillis(300);
        if (!there()) return ::testing::AssertionFailure() << "the dock went to " << Where();
        return ::testing::AssertionSuccess();
    }

    // The window once shown and placed: a window manager may still move what it just mapped.
    Window WaitFor(const std::string& cls, const std::string& title, int millis = 10000) {
        Window w = e2e::waitForWindow(x(), cls, title, millis);
        if (w == None) return None;
        e2e::Geometry before = e2e::rootGeometry(x(), w);
        e2e::eventually([&] {
            e2e::sleepMillis(100);
            e2e::Geometry now = e2e::rootGeometry(x(), w);
            return std::exchange(before, now) == now;
        });
        return w;
    }
    // A control's centre, from its place in dialog units: the client area starts 1 pixel
    // right of and 20 below the dialog's corner, and a unit is 2 pixels.
    void ClickControl(Window dialog, int ux, int uy, int ucx, int ucy) {
        const e2e::Geometry g = e2e::rootGeometry(x(), dialog);
        e2e::clickAt(x(), g.x + 1 + 2 * ux + ucx, g.y + 20 + 2 * uy + ucy, 1);
    }
    // OK or Cancel, clicked again while the dialog stays open: a loaded window manager may
    // take a first click on a window it has just mapped as the one that activates it.
    ::testing::AssertionResult ClickToClose(Window dialog, int ux, int uy, int ucx, int ucy) {
        for (int click = 0; click < 3; ++click) {
            ClickControl(dialog, ux, uy, ucx, ucy);
            if (e2e::eventually([&] { return !e2e::viewable(x(), dialog); }, 2000))
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the dialog stays open";
    }
    // A real right click on slot 0; Main Options, or None when the click reached nothing.
    Window OpenMainOptions() {
        auto [px, py] = slotZero(edge_);
        e2e::clickAt(x(), px, py, 3);
        return WaitFor("BorDlg", "Pellamor Main Options");
    }
    // Main Options, an edge picked (or none), "Max View" switched when asked, and OK.
    void ChooseInMainOptions(std::optional<Edge> edge, bool switchMaxView = false) {
        Window dialog = OpenMainOptions();
        ASSERT_NE(dialog, None) << "the right click on slot 0 reached the dock at " << Where();
        static const int radioTop[] = {38, 50, 26, 62};  // Left, Right, Top, Bottom
        if (edge) ClickControl(dialog, 85, radioTop[static_cast<int>(*edge)], 32, 10);
        if (switchMaxView) ClickControl(dialog, 11, 88, 56, 11);
        ASSERT_TRUE(ClickToClose(dialog, 169, 73, 38, 31));  // OK
        if (edge) edge_ = *edge;
    }
    // The click that proves the dock still hears the pointer: Main Options opens, and Cancel
    // closes it.
    ::testing::AssertionResult AnswersAClick() {
        Window dialog = OpenMainOptions();
        if (dialog == None)
            return ::testing::AssertionFailure()
                   << "a right click on slot 0 reached nothing; the dock is at " << Where();
        return ClickToClose(dialog, 169, 51, 38, 14);  // Cancel
    }
    // Escape, pressed again while the box stays: a window manager may give it the keyboard
    // only a moment after it shows.
    bool EscapeCloses(Window box) {
        const KeyCode escape = XKeysymToKeycode(x(), XK_Escape);
        return e2e::eventually([&] {
            XTestFakeKeyEvent(x(), escape, True, CurrentTime);
            XTestFakeKeyEvent(x(), escape, False, CurrentTime);
            XSync(x(), False);
            return e2e::eventually([&] { return !e2e::viewable(x(), box); }, 500);
        });
    }
    std::vector<Atom> DockType() { return e2e::atomList(x(), dockWindow_, "_NET_WM_WINDOW_TYPE"); }
    Atom AtomNamed(const char* name) { return XInternAtom(x(), name, False); }

    e2e::TempDir home_;
    std::optional<e2e::XSession> session_;
    std::optional<e2e::Child> manager_;
    std::optional<e2e::Child> bus_;
    std::optional<e2e::Dock> dock_;
    Window dockWindow_ = None;
    Edge edge_ = Edge::Right;
};

// The moves of the dock's first report: a dialog opened from it, the Exit Windows question, and
// a second copy, each of which activates or restacks the dock's windows.
TEST_P(DockEdgeTest, DialogsAndSecondCopiesLeaveAReservingDockOnItsEdge) {
    for (Edge edge : {Edge::Left, Edge::Top}) {
        SCOPED_TRACE(nameOf(edge));
        ASSERT_NE(StartDock(edge, true,
                            "WinExitActive=Yes\r\n[Slot 2]\r\nAppName=" +
                                test_support::zDrive(RECORD_LAUNCH_PATH) + "\r\n"),
                  None);
        ASSERT_TRUE(StaysOnItsEdge());
        // Slot 2, the program's: Application Options.
        auto [ax, ay] = edge == Edge::Left ? slotOfColumn(2) : std::pair{1 + 2 * 38 + 19, 20};
        e2e::clickAt(x(), ax, ay, 3);
        Window options = WaitFor("BorDlg", "Application Options");
        ASSERT_NE(options, None);
        EXPECT_TRUE(StaysOnItsEdge()) << "with Application Options open";
        ASSERT_TRUE(ClickToClose(options, 276, 103, 40, 14));  // Cancel
        EXPECT_TRUE(StaysOnItsEdge()) << "after Application Options";
        EXPECT_TRUE(AnswersAClick());
        // Slot 1, Exit Windows: its question, answered with Escape. A double click is made again
        // when no question came: fluxbox, busy with the focus it gives back as a dialog closes,
        // was seen to keep a press of a double click made at that moment for itself.
        auto [ex, ey] = edge == Edge::Left ? slotOfColumn(1) : std::pair{1 + 38 + 19, 20};
        Window question = None;
        for (int attempt = 0; attempt < 3 && question == None; ++attempt) {
            e2e::movePointer(x(), ex, ey);
            for (int click = 0; click < 2; ++click) {
                e2e::pressButton(x(), 1, true);
                e2e::pressButton(x(), 1, false);
            }
            question = WaitFor("Win16MessageBox", "Pellamor", 3000);
        }
        ASSERT_NE(question, None);
        EXPECT_TRUE(StaysOnItsEdge()) << "with the Exit Windows question open";
        ASSERT_TRUE(EscapeCloses(question)) << "Escape answers the question";
        EXPECT_TRUE(StaysOnItsEdge()) << "after the Exit Windows question";
        StartSecondCopy();
        EXPECT_TRUE(StaysOnItsEdge()) << "after a second copy";
        EXPECT_TRUE(AnswersAClick()) << "after a second copy";
        dock_->process().signal(SIGTERM);
        ASSERT_EQ(dock_->process().wait(10000), 0);
        dock_.reset();
    }
}

// A window manager that grabs the clicks on the dock to give it the focus (fluxbox) holds each
// press until it has handled it, and a loaded desktop keeps it waiting: the second press of a
// double click comes through well after the double-click time. It is still a double click.
TEST_P(DockEdgeTest, ADoubleClickThatTheWindowManagerHoldsIsStillOne) {
    ASSERT_NE(StartDock(Edge::Left, true, "WinExitActive=Yes\r\n"), None);
    ASSERT_TRUE(StaysOnItsEdge());
    auto [ex, ey] = slotOfColumn(1);  // Exit Windows
    e2e::movePointer(x(), ex, ey);
    e2e::pressButton(x(), 1, true);
    e2e::pressButton(x(), 1, false);
    ASSERT_TRUE(e2e::eventually([&] { return !e2e::pointerGrabbed(x()); }, 5000))
        << "the first click never came through";
    manager_->signal(SIGSTOP);  // the held time is the hold itself, longer than a double click's
    e2e::pressButton(x(), 1, true);
    e2e::pressButton(x(), 1, false);
    e2e::sleepMillis(kHeldMillis);
    manager_->signal(SIGCONT);
    Window question = WaitFor("Win16MessageBox", "Pellamor");
    ASSERT_NE(question, None) << "the second press, held, was no double click";
    EXPECT_TRUE(EscapeCloses(question));
}

// The sequence after which the pointer went unheard: to the bottom and back to the left, a
// second copy, and Main Options confirmed as it stands.
TEST_P(DockEdgeTest, EdgeChangesAndASecondCopyLeaveTheDockOnItsEdgeAndHearingThePointer) {
    ASSERT_NE(StartDock(Edge::Left, true), None);
    ASSERT_TRUE(StaysOnItsEdge());
    ASSERT_NO_FATAL_FAILURE(ChooseInMainOptions(Edge::Bottom));
    EXPECT_TRUE(StaysOnItsEdge()) << "at the bottom";
    ASSERT_NO_FATAL_FAILURE(ChooseInMainOptions(Edge::Left));
    EXPECT_TRUE(StaysOnItsEdge()) << "back on the left";
    StartSecondCopy();
    EXPECT_TRUE(StaysOnItsEdge()) << "after a second copy";
    ASSERT_NO_FATAL_FAILURE(ChooseInMainOptions(std::nullopt));
    EXPECT_TRUE(StaysOnItsEdge()) << "after Main Options";
    EXPECT_TRUE(AnswersAClick());
    ASSERT_NO_FATAL_FAILURE(ChooseInMainOptions(Edge::Top));
    EXPECT_TRUE(StaysOnItsEdge()) << "at the top";
    StartSecondCopy();
    EXPECT_TRUE(StaysOnItsEdge()) << "at the top, after a second copy";
    EXPECT_TRUE(AnswersAClick());
}

// "Max View" switched on and off while the dock shows: it is a dock while it reserves its
// edge, and a tool again once it does not, each time on its edge.
TEST_P(DockEdgeTest, MaxViewSwitchedWhileShownKeepsTheDockOnItsEdge) {
    ASSERT_NE(StartDock(Edge::Left, false), None);
    ASSERT_TRUE(StaysOnItsEdge());
    EXPECT_EQ(DockType(), std::vector<Atom>{AtomNamed("_NET_WM_WINDOW_TYPE_UTILITY")});
    ASSERT_NO_FATAL_FAILURE(ChooseInMainOptions(std::nullopt, true));
    EXPECT_TRUE(StaysOnItsEdge()) << "reserving";
    EXPECT_EQ(DockType(), std::vector<Atom>{AtomNamed("_NET_WM_WINDOW_TYPE_DOCK")});
    StartSecondCopy();
    EXPECT_TRUE(StaysOnItsEdge()) << "reserving, after a second copy";
    EXPECT_TRUE(AnswersAClick());
    ASSERT_NO_FATAL_FAILURE(ChooseInMainOptions(std::nullopt, true));
    EXPECT_TRUE(StaysOnItsEdge()) << "reserving nothing";
    EXPECT_EQ(DockType(), std::vector<Atom>{AtomNamed("_NET_WM_WINDOW_TYPE_UTILITY")});
    StartSecondCopy();
    EXPECT_TRUE(StaysOnItsEdge()) << "reserving nothing, after a second copy";
    EXPECT_TRUE(AnswersAClick());
}

// The window manager ends and starts again under a reserving dock, twice.
TEST_P(DockEdgeTest, AWindowManagerRestartKeepsTheDockOnItsEdge) {
    ASSERT_NE(StartDock(Edge::Left, true), None);
    ASSERT_TRUE(StaysOnItsEdge());
    for (int restart = 0; restart < 2; ++restart) {
        SCOPED_TRACE(restart);
        ASSERT_NO_FATAL_FAILURE(RestartManager());
        EXPECT_TRUE(StaysOnItsEdge()) << "after the restart";
        StartSecondCopy();
        EXPECT_TRUE(StaysOnItsEdge()) << "after a second copy";
        EXPECT_TRUE(AnswersAClick());
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, DockEdgeTest, ::testing::ValuesIn(kManagers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#endif
