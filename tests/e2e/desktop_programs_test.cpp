// The built program with the programs a desktop puts beside it, on Xvfb with openbox: a real
// file manager (pcmanfm) drags a desktop entry onto the dock, and a real terminal (xterm)
// runs an entry that asks for one. Whatever the dock starts is reaped when it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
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
#include "x_cursor.h"
#include "x_session.h"
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
// clang-format on

#ifdef PELLAMOR_EXE

namespace {

namespace fs = std::filesystem;
using e2e::Dock;

constexpr const char* kDockClass = "Pellamor v1.0";

struct Point {
    int x = 0, y = 0;
};

// pcmanfm showing one folder as icons in a small window of its own settings.
class FileManager {
  public:
    FileManager(const e2e::XSession& session, const fs::path& home, const fs::path& folder)
        : display_(session.display()) {
        fs::create_directories(home / ".config/pcmanfm/default");
        std::ofstream(home / ".config/pcmanfm/default/pcmanfm.conf")
            << "[ui]\nwin_width=400\nwin_height=300\nview_mode=icon\nshow_statusbar=0\n";
        child_.emplace(
            std::vector<std::string>{"/usr/bin/pcmanfm", "--no-desktop", folder.string()},
            std::map<std::string, std::string>{{"DISPLAY", session.name()},
                                               {"HOME", home.string()},
                                               {"XDG_CONFIG_HOME", (home / ".config").string()}},
            -1, true);
        window_ = e2e::waitForWindow(display_, "Pcmanfm", "", 15000);
    }
    Window window() const { return window_; }

    // Where the folder's item lies on the screen: what selecting everything changes. The
    // window is focused through its title bar first, so the keys reach the folder view.
    std::optional<Point> selectAll() {
        e2e::Geometry frame = e2e::frameGeometry(display_, window_);
        e2e::Geometry client = e2e::rootGeometry(display_, window_);
        e2e::clickAt(display_, frame.x + frame.width / 2, frame.y + (client.y - frame.y) / 2, 1);
        std::vector<unsigned long> before = stable(client);
        pressKeys({XK_Control_L, XK_a});
        std::optional<Point> centre;
        e2e::eventually(
            [&] {
                centre = changed(client, before, shot(client));
                return centre.has_value();
            },
            5000);
        return centre;
    }

  private:
    std::vector<unsigned long> shot(const e2e::Geometry& g) {
        return e2e::readPixels(display_, DefaultRootWindow(display_), g.x, g.y, g.width, g.height);
    }
    // The window's picture once the folder has been drawn and stays as it is.
    std::vector<unsigned long> stable(const e2e::Geometry& g) {
        std::vector<unsigned long> last = shot(g);
        e2e::eventually(
            [&] {
                e2e::sleepMillis(250);
                std::vector<unsigned long> now = shot(g);
                bool same = now == last;
                last = std::move(now);
                return same;
            },
            10000);
        return last;
    }
    static std::optional<Point> changed(const e2e::Geometry& g, const std::vector<unsigned long>& a,
                                        const std::vector<unsigned long>& b) {
        if (a.size() != b.size()) return std::nullopt;
        int left = g.width, top = g.height, right = -1, bottom = -1;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                std::size_t i = static_cast<std::size_t>(y * g.width + x);
                if (a[i] == b[i]) continue;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        if (right < 0) return std::nullopt;
        return Point{g.x + (left + right) / 2, g.y + (top + bottom) / 2};
    }
    void pressKeys(const std::vector<KeySym>& keys) {
        for (KeySym k : keys) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, k), True, 0);
        for (auto k = keys.rbegin(); k != keys.rend(); ++k)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *k), False, 0);
        XSync(display_, False);
    }

    Display* display_;
    std::optional<e2e::Child> child_;
    Window window_ = None;
};

class DesktopProgramsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_.start(); }
    static void TearDownTestSuite() { session_.reset(); }
    void SetUp() override { SESSION_OR_FAIL(session_); }
    Display* x() { return session_->display(); }

    // A desktop entry in `folder` that starts the recording program, marked trusted.
    static fs::path recorderEntry(const fs::path& folder, const std::string& name,
                                  const std::string& exec, const std::string& extra = "") {
        fs::create_directories(folder);
        fs::path entry = folder / name;
        std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << exec
                             << "\n"
                             << extra;
        fs::permissions(entry, fs::perms(0755));  // a launcher the user trusts
        return entry;
    }

    // Under load the window manager may still be taking the dock to its edge when the dock
    // first shows, and a click sent then lands on the desktop.
    bool dockUnder(int rootX, int rootY) {
        for (Window w : e2e::findByClass(x(), kDockClass)) {
            e2e::Geometry g = e2e::frameGeometry(x(), w);
            if (rootX >= g.x && rootX < g.x + g.width && rootY >= g.y && rootY < g.y + g.height)
                return true;
        }
        return false;
    }

    void doubleClick(int rootX, int rootY) {
        EXPECT_TRUE(e2e::eventually([&] { return dockUnder(rootX, rootY); }))
            << "no dock under " << rootX << "," << rootY;
        e2e::movePointer(x(), rootX, rootY);
        for (int click = 0; click < 2; ++click) {
            e2e::pressButton(x(), 1, true);
            e2e::pressButton(x(), 1, false);
            e2e::sleepMillis(40);
        }
    }

    e2e::TempDir home_;
    static e2e::SuiteSession session_;
};

e2e::SuiteSession DesktopProgramsTest::session_;

// The processes whose parent is `pid`, ended ones (zombies) included.
std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> out;
    std::error_code ec;
    for (const auto& d : fs::directory_iterator("/proc", ec)) {
        std::ifstream in(d.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat)) continue;
        std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        rest >> state >> parent;
        if (parent == pid) out.push_back(std::stoi(d.path().filename().string()));
    }
    return out;
}

// XTerm's desktop entry dragged out of pcmanfm becomes a program slot; the double click
// starts the entry's program, not the program with the entry as its file.
TEST_F(DesktopProgramsTest, AnEntryDraggedFromTheFileManagerStartsItsProgramAlone) {
    fs::path record = home_.path() / "launch.rec";
    recorderEntry(home_.path() / "files", "recorder.desktop",
                  std::string(RECORD_LAUNCH_PATH) + " %F");
    Dock dock(*session_, home_.path(), "[Main Options]\r\nPosition=Right\r\n",
              {{"RECORD_LAUNCH_FILE", record.string()}});
    ASSERT_NE(e2e::waitForWindow(x(), kDockClass, "", 10000), None);
    FileManager files(*session_, home_.path() / "fm", home_.path() / "files");
    ASSERT_NE(files.window(), None) << "pcmanfm did not show its window";
    std::optional<Point> item = files.selectAll();
    ASSERT_TRUE(item) << "the folder's item was not found";
    // A hand's pace: the file manager starts its drag past a few pixels, then follows.
    e2e::movePointer(x(), item->x, item->y);
    e2e::pressButton(x(), 1, true);
    e2e::sleepMillis(100);
    for (int i = 1; i <= 30; ++i) {  // onto slot 2
        e2e::movePointer(x(), item->x + (622 - item->x) * i / 30,
                         item->y + (96 - item->y) * i / 30);
        e2e::sleepMillis(40);
    }
    e2e::sleepMillis(500);
    e2e::pressButton(x(), 1, false);
    ASSERT_TRUE(e2e::eventually([&] {
        return e2e::iniValue(dock.profile(), "Slot 2", "AppName") ==
               "C:\\files\\recorder.desktop";  // drive C: is the dock's home
    })) << "the drop made no slot";
    EXPECT_EQ(e2e::iniValue(dock.profile(), "Slot 2", "CmdLine"), "");

    doubleClick(622, 96);
    std::optional<test_support::LaunchRecord> launch = e2e::waitForLaunch(record);
    ASSERT_TRUE(launch) << "the program was not started";
    EXPECT_EQ(launch->args(), std::vector<std::string>{}) << "started without the entry";
}

// The terminal runs the Exec line's program itself: it sees the terminal's WINDOWID. When it
// ends, the terminal ends, and the dock reaps it at once, leaving no zombie.
TEST_F(DesktopProgramsTest, ATerminalEntryRunsInATerminalThatIsReapedWhenItEnds) {
    fs::path bin = home_.path() / "bin";
    fs::create_directories(bin);
    fs::create_symlink("/usr/bin/xterm", bin / "xterm");
    fs::path record = home_.path() / "launch.rec";
    fs::path entry = recorderEntry(
        home_.path() / "apps", "vi.desktop",
        "/bin/sh -c \"exec " + std::string(RECORD_LAUNCH_PATH) + " \\\"\\$WINDOWID\\\"\"",
        "Terminal=true\n");
    Dock dock(*session_, home_.path(),
              "[Main Options]\r\nPosition=Right\r\n[Slot 1]\r\nAppName=" +
                  test_support::zDrive(entry) + "\r\nStartState=2\r\n",
              {{"RECORD_LAUNCH_FILE", record.string()}, {"PATH", bin.string()}, {"WINDOWID", ""}});
    ASSERT_NE(e2e::waitForWindow(x(), kDockClass, "", 10000), None);
    doubleClick(622, 58);
    std::optional<test_support::LaunchRecord> launch = e2e::waitForLaunch(record);
    ASSERT_TRUE(launch) << "the program was not started";
    ASSERT_EQ(launch->args().size(), 1u);
    EXPECT_FALSE(launch->args()[0].empty()) << "no terminal's window around the program";
    EXPECT_TRUE(e2e::eventually([&] { return childrenOf(dock.process().pid()).empty(); }))
        << "the ended terminal was not reaped";
    EXPECT_TRUE(dock.process().running());
}

// A slot in the "Stored" start state: the terminal it starts comes up in the rectangle that
// Grab Window measured of another one, frame included, while the window the user was typing
// in, which keeps the focus through the click, stays where it was.
TEST_F(DesktopProgramsTest, AStoredSlotPlacesTheStartedTerminalNotTheUsersWindow) {
    e2e::Geometry grabbed;  // a terminal of 60 x 15 characters, as the user sees it
    {
        e2e::Child measured({"/usr/bin/xterm", "-title", "measured", "-geometry", "60x15+200+150"},
                            {{"DISPLAY", session_->name()}}, -1, true);
        Window w = e2e::waitForWindow(x(), "XTerm", "measured", 10000);
        ASSERT_NE(w, None) << "xterm did not show its window";
        ASSERT_TRUE(
            e2e::eventually([&] { return !e2e::cardinalList(x(), w, "WM_STATE").empty(); }));
        grabbed = e2e::frameGeometry(x(), w);
    }
    e2e::OtherWindow user(x(), "Editor", "the user's editor", {300, 250, 200, 120});
    ASSERT_TRUE(e2e::eventually([&] { return e2e::activeWindow(x()) == user.id(); }))
        << "openbox did not make the user's window active";
    e2e::Geometry userFrame = e2e::frameGeometry(x(), user.id());

    const e2e::Geometry stored{40, 60, grabbed.width, grabbed.height};
    Dock dock(*session_, home_.path(),
              "[Main Options]\r\nPosition=Right\r\n[Slot 1]\r\nAppName=" +
                  test_support::zDrive("/usr/bin/xterm") +
                  "\r\nCmdLine=-title launched\r\nStartState=3\r\nWinX=40\r\nWinY=60\r\nWinWidth=" +
                  std::to_string(stored.width) + "\r\nWinHeight=" + std::to_string(stored.height) +
                  "\r\n");
    ASSERT_NE(e2e::waitForWindow(x(), kDockClass, "", 10000), None);
    doubleClick(622, 58);
    Window started = e2e::waitForWindow(x(), "XTerm", "launched", 10000);
    ASSERT_NE(started, None) << "the slot's terminal did not start";
    e2e::Geometry placed;
    EXPECT_TRUE(e2e::eventually([&] {
        placed = e2e::frameGeometry(x(), started);
        return placed == stored;
    })) << placed.x
        << "," << placed.y << " " << placed.width << "x" << placed.height << " vs " << stored.x
        << "," << stored.y << " " << stored.width << "x" << stored.height;
    EXPECT_EQ(e2e::frameGeometry(x(), user.id()), userFrame) << "the user's window stays";
    std::vector<long> pid = e2e::cardinalList(x(), started, "_NET_WM_PID");
    if (!pid.empty()) kill(static_cast<pid_t>(pid[0]), SIGTERM);
}

// A program that takes its time: its first window, a real xterm's, maps some 3 s after the
// double click, after the start's own 2 s wait. Over the dock the pointer shows the wait
// cursor until then, and the arrow after.
TEST_F(DesktopProgramsTest, TheWaitCursorShowsUntilTheStartedTerminalMaps) {
    const fs::path slow = home_.path() / "slow-terminal";
    std::ofstream(slow) << "#!/bin/sh\nsleep 3\nexec /usr/bin/xterm -title slow\n";
    fs::permissions(slow, fs::perms::owner_all);
    Dock dock(*session_, home_.path(),
              "[Main Options]\r\nPosition=Right\r\n[Slot 1]\r\nAppName=" +
                  test_support::zDrive(slow) + "\r\nStartState=2\r\n");
    ASSERT_NE(e2e::waitForWindow(x(), kDockClass, "", 10000), None);
    e2e::movePointer(x(), 622, 58);
    ASSERT_TRUE(e2e::eventually([&] { return !e2e::cursorPixels(x()).empty(); }));
    e2e::sleepMillis(200);
    const std::vector<unsigned long> arrow = e2e::cursorPixels(x());
    doubleClick(622, 58);
    EXPECT_TRUE(e2e::eventually([&] { return e2e::cursorPixels(x()) != arrow; }, 1500))
        << "the wait cursor at the start";
    e2e::sleepMillis(2300);  // past the start's own wait
    Window started = None;
    for (Window w : e2e::findByClass(x(), "XTerm"))
        if (e2e::viewable(x(), w)) started = w;
    ASSERT_EQ(started, None) << "the terminal is not there yet";
    EXPECT_NE(e2e::cursorPixels(x()), arrow) << "still loading";
    started = e2e::waitForWindow(x(), "XTerm", "slow", 10000);
    ASSERT_NE(started, None) << "the terminal came";
    EXPECT_TRUE(e2e::eventually([&] { return e2e::cursorPixels(x()) == arrow; }, 2000))
        << "the arrow once it mapped";
    std::vector<long> pid = e2e::cardinalList(x(), started, "_NET_WM_PID");
    if (!pid.empty()) kill(static_cast<pid_t>(pid[0]), SIGTERM);
}

// The startup notification messages sent to the root so far, assembled from their
// ClientMessages (the test's connection hears the root's PropertyChange events).
class StartupMessages {
  public:
    explicit StartupMessages(Display* display)
        : display_(display),
          begin_(XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False)),
          more_(XInternAtom(display, "_NET_STARTUP_INFO", False)) {
        XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
        XSync(display, False);
    }
    ~StartupMessages() { XSelectInput(display_, DefaultRootWindow(display_), NoEventMask); }
    StartupMessages(const StartupMessages&) = delete;
    StartupMessages& operator=(const StartupMessages&) = delete;

    const std::vector<std::string>& read() {
        XSync(display_, False);
        for (XEvent ev; XCheckTypedEvent(display_, ClientMessage, &ev);) {
            if (ev.xclient.message_type != begin_ && ev.xclient.message_type != more_) continue;
            std::string& text = partial_[ev.xclient.window];
            if (ev.xclient.message_type == begin_) text.clear();
            const char* b = ev.xclient.data.b;
            const std::size_t n = ::strnlen(b, 20);
            text.append(b, n);
            if (n < 20) messages_.push_back(std::exchange(text, {}));
        }
        return messages_;
    }

  private:
    Display* display_;
    Atom begin_, more_;
    std::map<Window, std::string> partial_;
    std::vector<std::string> messages_;
};

// A desktop entry that takes part in startup notification is announced to the desktop as it
// starts, with its name and window class, gets the launch's id as DESKTOP_STARTUP_ID, and the
// launch is ended once the program is done (it showed no window).
TEST_F(DesktopProgramsTest, AStartIsAnnouncedToTheDesktopAndEnded) {
    StartupMessages messages(x());
    const fs::path record = home_.path() / "startup-id";
    const fs::path script = home_.path() / "notifier";
    std::ofstream(script) << "#!/bin/sh\necho \"$DESKTOP_STARTUP_ID\" > " << record.string()
                          << "\nsleep 1\n";
    fs::permissions(script, fs::perms::owner_all);
    const fs::path entry = recorderEntry(home_.path() / "apps", "notifier.desktop", script.string(),
                                         "StartupNotify=true\nStartupWMClass=Notifier\n");
    Dock dock(*session_, home_.path(),
              "[Main Options]\r\nPosition=Right\r\n[Slot 1]\r\nAppName=" +
                  test_support::zDrive(entry) + "\r\nStartState=2\r\n",
              {{"DESKTOP_STARTUP_ID", "the-dock's-own"}});
    ASSERT_NE(e2e::waitForWindow(x(), kDockClass, "", 10000), None);
    doubleClick(622, 58);
    ASSERT_TRUE(e2e::eventually([&] { return messages.read().size() >= 2; }, 8000))
        << "no new: and remove:";
    const std::string& announced = messages.read()[0];
    ASSERT_EQ(announced.rfind("new: ID=", 0), 0u) << announced;
    const std::string id = announced.substr(8, announced.find(' ', 8) - 8);
    EXPECT_NE(id.find("_TIME"), std::string::npos) << "the user's time goes with it";
    EXPECT_EQ(announced, "new: ID=" + id + " NAME=Recorder SCREEN=0 BIN=notifier WMCLASS=Notifier");
    EXPECT_EQ(messages.read()[1], "remove: ID=" + id);
    std::ifstream in(record);
    std::string got;
    std::getline(in, got);
    EXPECT_EQ(got, id) << "the program's own id, not the dock's";
}

// Exit Windows on a desktop that is no login session (startx, a bare openbox-session): the
// user is told that there is no session to end and how to set one up; the dock goes on.
TEST_F(DesktopProgramsTest, ExitWindowsWithoutASessionTellsHowToSetTheExitCommand) {
    Dock dock(*session_, home_.path(),
              "[Main Options]\r\nPosition=Right\r\nWinExitActive=Yes\r\nWinExitConfirm=No\r\n",
              {{"XDG_SESSION_ID", ""}, {"WIN16_EXIT_COMMAND", ""}});
    ASSERT_NE(e2e::waitForWindow(x(), kDockClass, "", 10000), None);
    doubleClick(622, 58);
    EXPECT_NE(e2e::waitForWindow(x(), "Win16MessageBox", "Exit Windows", 5000), None)
        << "the user is told";
    EXPECT_TRUE(dock.process().running());
}

// A new user's first start: with no profile at all, the dock writes one before it shows, from
// the desktop's defaults: its built-in slots, then the terminal (the system's
// x-terminal-emulator), the file manager and the browser (mimeapps.list), as their entries, on
// the bottom edge. What is not installed gets no slot.
TEST_F(DesktopProgramsTest, TheFirstStartWritesAProfileOfTheDesktopsOwnPrograms) {
    struct Case {
        const char* name;
        bool browserInstalled;
    };
    for (const Case c : {Case{"all three", true}, Case{"no browser", false}}) {
        SCOPED_TRACE(c.name);
        e2e::TempDir home;
        const fs::path bin = home.path() / "bin";
        const fs::path apps = home.path() / "data/applications";
        fs::create_directories(bin);
        fs::create_symlink("/usr/bin/xterm", bin / "x-terminal-emulator");
        fs::create_symlink("/usr/bin/xterm", bin / "xterm");
        fs::create_symlink("/usr/bin/pcmanfm", bin / "pcmanfm");
        if (c.browserInstalled) fs::create_symlink("/bin/true", bin / "browser");
        recorderEntry(apps, "terminal.desktop", "xterm");
        recorderEntry(apps, "files.desktop", "pcmanfm %U");
        recorderEntry(apps, "browser.desktop", "browser %u");
        fs::create_directories(home.path() / ".config");
        std::ofstream(home.path() / ".config/mimeapps.list")
            << "[Default Applications]\ninode/directory=files.desktop\n"
               "x-scheme-handler/http=browser.desktop\n";
        Dock dock(*session_, home.path(), std::nullopt,
                  {{"PATH", bin.string()},
                   {"XDG_DATA_HOME", (home.path() / "data").string()},
                   {"XDG_DATA_DIRS", (home.path() / "nothing").string()},
                   {"XDG_CONFIG_DIRS", (home.path() / "nothing").string()}});
        Window w = e2e::waitForWindow(x(), kDockClass, "", 10000);
        ASSERT_NE(w, None);
        EXPECT_TRUE(e2e::eventually([&] {
            e2e::Geometry g = e2e::rootGeometry(x(), w);
            return g.y + g.height >= 480 && g.width >= 640;
        })) << "the dock lies along the bottom edge";
        const std::string where = "C:\\data\\applications\\";  // C: is the home
        EXPECT_EQ(e2e::iniValue(dock.profile(), "Main Options", "MaxView"), "Yes");
        EXPECT_EQ(e2e::iniValue(dock.profile(), "Main Options", "WinExitActive"), "Yes");
        EXPECT_EQ(e2e::iniValue(dock.profile(), "Main Options", "ClockActive"), "Yes");
        EXPECT_EQ(e2e::iniValue(dock.profile(), "Slot 1", "AppName"), where + "terminal.desktop");
        EXPECT_EQ(e2e::iniValue(dock.profile(), "Slot 1", "IconFile"), where + "terminal.desktop");
        EXPECT_EQ(e2e::iniValue(dock.profile(), "Slot 2", "AppName"), where + "files.desktop");
        EXPECT_EQ(e2e::iniValue(dock.profile(), "Slot 3", "AppName"),
                  c.browserInstalled ? std::optional(where + "browser.desktop") : std::nullopt);
    }
}

// A profile that is there, even one that names nothing, is the user's: the first start
// leaves it as it stands.
TEST_F(DesktopProgramsTest, AProfileThatIsThereIsNotReplacedByAFirstProfile) {
    Dock dock(*session_, home_.path(), "[Main Options]\r\nPosition=Right\r\n");
    Window w = e2e::waitForWindow(x(), kDockClass, "", 10000);
    ASSERT_NE(w, None);
    EXPECT_TRUE(e2e::eventually([&] { return e2e::rootGeometry(x(), w).x >= 600; }))
        << "the dock lies along the right edge";
    std::ifstream in(dock.profile(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "[Main Options]\r\nPosition=Right\r\n");
}

}  // namespace

#endif  // PELLAMOR_EXE
