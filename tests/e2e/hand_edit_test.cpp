// pellamor.ini edited by hand while the dock runs on a real desktop: the dock moves to the
// edge the edit names, and the save at its end keeps the edit, also when the request to end
// comes right after it. SIGUSR1 makes it read a profile whose edits it cannot see (one that
// links to a file elsewhere, as dotfile managers make them).
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
// clang-format off
#include "dock_process.h"
#include "x_session.h"
#include <X11/Xlib.h>
// clang-format on

#ifdef PELLAMOR_EXE

namespace {

namespace fs = std::filesystem;

constexpr const char* kRight = "[Main Options]\nPosition=Right\nClockActive=No\n";
constexpr const char* kBottom = "[Main Options]\nPosition=Bottom\nClockActive=Yes\n";

void writeInPlace(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::trunc) << text;
}

class HandEditTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_.start(); }
    static void TearDownTestSuite() { session_.reset(); }
    void SetUp() override { SESSION_OR_FAIL(session_); }
    Display* x() { return session_->display(); }

    Window StartDock(const std::string& profile) {
        dock_.emplace(*session_, home_.path(), profile);
        return e2e::waitForWindow(x(), "Pellamor v1.0", "", 10000);
    }
    // The dock's window along the bottom (or top) of the 640 x 480 screen.
    bool Along(Window dock, int top) {
        return e2e::eventually(
            [&] {
                const e2e::Geometry g = e2e::rootGeometry(x(), dock);
                return g.y == top && g.width >= 640;
            },
            5000);
    }
    void EndWith(int signal) {
        dock_->process().signal(signal);
        EXPECT_EQ(dock_->process().wait(10000), 0);
    }
    std::string Saved(const fs::path& file, const char* key) {
        return e2e::iniValue(file, "Main Options", key).value_or("");
    }

    e2e::TempDir home_;
    std::optional<e2e::Dock> dock_;
    static e2e::SuiteSession session_;
};

e2e::SuiteSession HandEditTest::session_;

TEST_F(HandEditTest, TheDockMovesToTheEditedEdgeAndItsLastSaveKeepsTheEdit) {
    const Window dock = StartDock(kRight);
    ASSERT_NE(dock, None);
    const fs::path beside = dock_->profile().string() + "~";
    writeInPlace(beside, kBottom);
    fs::rename(beside, dock_->profile());  // as editors save
    EXPECT_TRUE(Along(dock, 480 - 38)) << "at " << e2e::rootGeometry(x(), dock).y;
    EndWith(SIGHUP);
    EXPECT_EQ(Saved(dock_->profile(), "Position"), "Bottom");
    EXPECT_EQ(Saved(dock_->profile(), "ClockActive"), "Yes");
}

TEST_F(HandEditTest, AnEditRightBeforeTheEndIsKept) {
    ASSERT_NE(StartDock(kRight), None);
    writeInPlace(dock_->profile(), kBottom);
    EndWith(SIGHUP);
    EXPECT_EQ(Saved(dock_->profile(), "Position"), "Bottom");
    EXPECT_EQ(Saved(dock_->profile(), "ClockActive"), "Yes");
}

TEST_F(HandEditTest, SigusrOneReadsAProfileThatLinksElsewhere) {
    const fs::path dotfiles = home_.path() / "dotfiles";
    fs::create_directories(dotfiles);
    fs::create_directories(home_.path() / "windows");
    writeInPlace(dotfiles / "pellamor.ini", kRight);
    fs::create_symlink(dotfiles / "pellamor.ini", home_.path() / "windows" / "pellamor.ini");
    const Window dock = StartDock({});
    ASSERT_NE(dock, None);
    writeInPlace(dotfiles / "pellamor.ini", "[Main Options]\nPosition=Top\n");
    dock_->process().signal(SIGUSR1);
    EXPECT_TRUE(Along(dock, 0)) << "at " << e2e::rootGeometry(x(), dock).y;
    EXPECT_TRUE(dock_->process().running());
    EndWith(SIGTERM);
    EXPECT_EQ(Saved(dotfiles / "pellamor.ini", "Position"), "Top");
    EXPECT_TRUE(fs::is_symlink(home_.path() / "windows" / "pellamor.ini"));
}

}  // namespace

#endif
