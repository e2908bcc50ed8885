// The dock on headless sway beside a real Wayland program it starts, weston-terminal: the slot
// is marked while the terminal shows, a second double click brings it forward instead of
// starting another, one while it is active goes to the program's next window, and the mark
// goes when the terminal closes.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dock_input_fixture.h"

#ifdef PELLAMOR_EXE

namespace e2e {
namespace {

// weston-terminal's app_id.
constexpr const char* kTerminal = "org.freedesktop.weston.wayland-terminal";
constexpr std::uint32_t kNavy = 0x000080;

// The dock along the bottom edge (slot N's square starts at (1 + 38 N, 561), inside its
// border; the mark lies under the icon, from x 15 to 22 of the square).
class RunningProgramsOnSway : public DockInputOnSway {
  protected:
    void TearDown() override {
        for (const SwayWindow& w : sway_->windows(kTerminal))
            if (w.pid > 0 && w.pid != getpid()) kill(w.pid, SIGTERM);  // not the test's own
        eventually([&] { return sway_->windows(kTerminal).empty(); }, 5000);
    }
    // Left of the pointer's arrow, which the output shows where the clicks left it.
    std::uint32_t mark(int slot) {
        return client_->capture("HEADLESS-1").at(1 + 38 * slot + 15, kOutputHeight - 40 + 36);
    }
    // A desktop entry of the user's that runs `exec` and names the terminal's app_id as its
    // StartupWMClass; its DOS path.
    std::string terminalEntry(const std::string& exec) {
        fs::path entries = home_.path() / ".local/share/applications";
        fs::create_directories(entries);
        std::ofstream(entries / "terminal.desktop")
            << "[Desktop Entry]\nType=Application\nName=Terminal\nExec=" << exec
            << "\nStartupWMClass=" << kTerminal << "\n";
        return test_support::zDrive(entries / "terminal.desktop");
    }
    std::vector<SwayWindow> terminals() const { return sway_->windows(kTerminal); }
    bool terminalFocused() const {
        std::vector<SwayWindow> now = terminals();
        return now.size() == 1 && now[0].focused;
    }
};

// A slot that names the program's file: the terminal is the slot's because the dock started
// it (Wayland names no window's process; its first window showed while the launch awaited it).
TEST_F(RunningProgramsOnSway, AStartedTerminalMarksItsSlotAndADoubleClickBringsItForward) {
    auto dock =
        startDock("[Slot 1]\r\nAppName=" + test_support::zDrive("/usr/bin/weston-terminal") +
                  "\r\nStartState=2\r\n");
    const std::uint32_t face = mark(1);
    ASSERT_NE(face, kNavy) << "no mark before anything runs";

    client_->doubleClick(slotX(1), kSlotY);
    ASSERT_TRUE(eventually([&] { return terminals().size() == 1; })) << "it did not start";
    EXPECT_TRUE(eventually([&] { return mark(1) == kNavy; })) << "the slot shows no mark";

    TestWindow editor(*client_, "Editor", "editor");
    ASSERT_TRUE(client_->dispatchUntil([&] { return editor.activated(); }));
    ASSERT_TRUE(eventually([&] { return !terminalFocused(); }));
    client_->doubleClick(slotX(1), kSlotY);
    EXPECT_TRUE(eventually([&] { return terminalFocused(); })) << "not activated";
    sleepMillis(500);
    EXPECT_EQ(terminals().size(), 1u) << "a second terminal started";

    ASSERT_TRUE(sway_->command(std::string("[app_id=\"") + kTerminal + "\"] kill"));
    ASSERT_TRUE(eventually([&] { return terminals().empty(); })) << "it did not close";
    EXPECT_TRUE(eventually([&] { return mark(1) == face; })) << "the mark stays";
}

// A slot of a desktop entry: every window that carries its StartupWMClass is the slot's, a
// double click while one is active goes to the next, and one while another program is active
// to the one of them active last.
TEST_F(RunningProgramsOnSway, ADoubleClickWhileOneIsActiveGoesToTheProgramsNextWindow) {
    auto dock = startDock("[Slot 1]\r\nAppName=" + terminalEntry("weston-terminal") +
                          "\r\nStartState=2\r\n");
    client_->doubleClick(slotX(1), kSlotY);
    ASSERT_TRUE(eventually([&] { return terminalFocused(); })) << "it did not start";
    // The test's own window under the same app_id stands for the terminal's second window.
    TestWindow second(*client_, "Second", kTerminal);
    ASSERT_TRUE(client_->dispatchUntil([&] { return second.activated(); }));
    EXPECT_EQ(mark(1), kNavy);

    // The terminal itself, not the test's window, has the focus.
    auto terminalActive = [&] {
        client_->roundtrip();
        std::vector<SwayWindow> now = terminals();
        return !second.activated() && std::any_of(now.begin(), now.end(), [](const SwayWindow& w) {
            return w.focused && w.title != "Second";
        });
    };
    client_->doubleClick(slotX(1), kSlotY);
    EXPECT_TRUE(eventually(terminalActive)) << "not on to the terminal";
    client_->doubleClick(slotX(1), kSlotY);
    EXPECT_TRUE(client_->dispatchUntil([&] { return second.activated(); }))
        << "not round to the second window";

    // Another program active: the double click goes to the one of them active last, here the
    // first to show.
    client_->doubleClick(slotX(1), kSlotY);
    ASSERT_TRUE(eventually(terminalActive));
    TestWindow editor(*client_, "Editor", "editor");
    ASSERT_TRUE(client_->dispatchUntil([&] { return editor.activated(); }));
    ASSERT_TRUE(eventually([&] { return !terminalActive(); }));
    client_->doubleClick(slotX(1), kSlotY);
    EXPECT_TRUE(eventually(terminalActive)) << "not the window active last";
    sleepMillis(300);
    EXPECT_EQ(terminals().size(), 2u) << "another terminal started";
}

// The start states: the launched program's first toplevel is asked to minimize or maximize
// through the foreign-toplevel list. sway 1.7 takes neither request (it activates, tiles and
// keeps no minimized windows), so what the dock asked is read from its own protocol log.
struct StartCase {
    const char* name;
    int startState;       // as the profile stores it
    const char* request;  // what the dock asks of the terminal's toplevel; "" none
};

class StartStateOnSway : public RunningProgramsOnSway,
                         public testing::WithParamInterface<StartCase> {};

// The foreign-toplevel handle that the log names with `appId`, and whether the dock sent
// `request` on it.
bool askedOf(const std::string& log, const std::string& appId, const std::string& request) {
    const std::string handle = "zwlr_foreign_toplevel_handle_v1@";
    const std::string named = ".app_id(\"" + appId + "\")";
    std::istringstream lines(log);
    std::vector<std::string> handles;
    for (std::string line; std::getline(lines, line);) {
        std::size_t at = line.find(handle), end = line.find(named);
        if (at != std::string::npos && end != std::string::npos &&
            line.find(" -> ") == std::string::npos)
            handles.push_back(line.substr(at, end - at));
    }
    for (const std::string& h : handles)
        if (log.find(" -> " + h + "." + request + "(") != std::string::npos) return true;
    return false;
}

TEST_P(StartStateOnSway, TheLaunchedProgramsFirstToplevelIsAskedForItsStartState) {
    const StartCase& c = GetParam();
    // The entry keeps the dock's protocol log out of the terminal's environment.
    auto dock =
        startDock("[Slot 1]\r\nAppName=" + terminalEntry("env -u WAYLAND_DEBUG weston-terminal") +
                      "\r\nStartState=" + std::to_string(c.startState) + "\r\n",
                  {{"WAYLAND_DEBUG", "client"}});
    client_->doubleClick(slotX(1), kSlotY);
    ASSERT_TRUE(eventually([&] { return terminalFocused(); })) << "it did not start";
    const char* requests[] = {"set_maximized", "set_minimized"};
    for (const char* request : requests) {
        if (request == std::string(c.request)) {
            EXPECT_TRUE(eventually([&] {
                return askedOf(dock->errorOutput(), kTerminal, request);
            })) << request
                << " was not asked";
        } else {
            EXPECT_FALSE(askedOf(dock->errorOutput(), kTerminal, request)) << request;
        }
    }
    EXPECT_EQ(terminals().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Profile, StartStateOnSway,
                         testing::Values(StartCase{"Minimized", 0, "set_minimized"},
                                         StartCase{"Maximized", 1, "set_maximized"},
                                         StartCase{"Normal", 2, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e

#endif  // PELLAMOR_EXE
