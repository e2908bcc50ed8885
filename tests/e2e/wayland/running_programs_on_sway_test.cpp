// The dock on headless sway beside a real Wayland program it starts, weston-terminal: the slot
// is marked while the terminal shows, a second double click brings it forward instead of
// starting another, one while it is active goes to the program's next window, and the mark
// goes when the terminal closes.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "dock_process.h"
#include "sway_session.h"
#include "test_client.h"

#ifdef PELLAMOR_EXE

namespace e2e {
namespace {

// weston-terminal's app_id.
constexpr const char* kTerminal = "org.freedesktop.weston.wayland-terminal";
constexpr std::uint32_t kNavy = 0x000080;
// A bottom dock on an 800 x 600 output: slot N's square starts at (1 + 38 N, 561), inside the
// dock's border; the mark lies under the icon, from x 15 to 22 of the square.
constexpr int kOutputWidth = 800, kOutputHeight = 600;
constexpr int kSlotY = kOutputHeight - 20;
int slotX(int slot) {
    return 20 + 38 * slot;
}

class RunningProgramsOnSway : public testing::Test {
  protected:
    void SetUp() override {
        sway_ = std::make_unique<SwaySession>(
            SwayOptions{.width = kOutputWidth, .height = kOutputHeight});
        client_ = std::make_unique<TestClient>(*sway_);
    }
    void TearDown() override {
        for (const SwayWindow& w : sway_->windows(kTerminal))
            if (w.pid > 0 && w.pid != getpid()) kill(w.pid, SIGTERM);  // not the test's own
        eventually([&] { return sway_->windows(kTerminal).empty(); }, 5000);
    }
    std::unique_ptr<Dock> startDock(const std::string& slots) {
        std::map<std::string, std::string> display = sway_->clientEnvironment();
        display["WIN16_BACKEND"] = "wayland";
        auto dock = std::make_unique<Dock>(
            display, home_.path(), "[Main Options]\r\nPosition=Bottom\r\nMaxView=Yes\r\n" + slots,
            std::map<std::string, std::string>{});
        EXPECT_TRUE(eventually([&] {
            return sway_->usableArea("HEADLESS-1") ==
                   LogicalRect{0, 0, kOutputWidth, kOutputHeight - 40};
        })) << "the dock never reserved its strip";
        // Its face painted: the slot's square differs from the desktop above the dock.
        EXPECT_TRUE(eventually([&] {
            Screenshot shot = client_->capture("HEADLESS-1");
            return shot.at(slotX(1), kSlotY) != shot.at(kOutputWidth / 2, 300);
        })) << "the dock never showed";
        return dock;
    }
    // Left of the pointer's arrow, which the output shows where the clicks left it.
    std::uint32_t mark(int slot) {
        return client_->capture("HEADLESS-1").at(1 + 38 * slot + 15, kOutputHeight - 40 + 36);
    }
    std::vector<SwayWindow> terminals() const { return sway_->windows(kTerminal); }
    bool terminalFocused() const {
        std::vector<SwayWindow> now = terminals();
        return now.size() == 1 && now[0].focused;
    }

    TempDir home_;
    std::unique_ptr<SwaySession> sway_;
    std::unique_ptr<TestClient> client_;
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

// A slot of a desktop entry: every window that carries its StartupWMClass is the slot's, and
// a double click while one is active goes to the next.
TEST_F(RunningProgramsOnSway, ADoubleClickWhileOneIsActiveGoesToTheProgramsNextWindow) {
    fs::path entries = home_.path() / ".local/share/applications";
    fs::create_directories(entries);
    std::ofstream(entries / "terminal.desktop")
        << "[Desktop Entry]\nType=Application\nName=Terminal\nExec=weston-terminal\n"
           "StartupWMClass="
        << kTerminal << "\n";
    auto dock =
        startDock("[Slot 1]\r\nAppName=" + test_support::zDrive(entries / "terminal.desktop") +
                  "\r\nStartState=2\r\n");
    client_->doubleClick(slotX(1), kSlotY);
    ASSERT_TRUE(eventually([&] { return terminalFocused(); })) << "it did not start";
    // The test's own window under the same app_id stands for the terminal's second window.
    TestWindow second(*client_, "Second", kTerminal);
    ASSERT_TRUE(client_->dispatchUntil([&] { return second.activated(); }));
    EXPECT_EQ(mark(1), kNavy);

    client_->doubleClick(slotX(1), kSlotY);
    EXPECT_TRUE(eventually([&] {
        client_->roundtrip();
        std::vector<SwayWindow> now = terminals();
        return !second.activated() && std::any_of(now.begin(), now.end(), [](const SwayWindow& w) {
            return w.focused && w.title != "Second";
        });
    })) << "not on to the terminal";
    client_->doubleClick(slotX(1), kSlotY);
    EXPECT_TRUE(client_->dispatchUntil([&] { return second.activated(); }))
        << "not round to the second window";
    sleepMillis(300);
    EXPECT_EQ(terminals().size(), 2u) << "another terminal started";
}

}  // namespace
}  // namespace e2e

#endif  // PELLAMOR_EXE
