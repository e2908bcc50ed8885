// Failures the user is told of: a profile that cannot be read at the start, saves that fail
// while the dock runs (a message box, once per cause) and at the end of a session (a line on
// stderr, as no one could answer a box).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "core/run.h"
#include "dock_run.h"
#include "pellamor.h"

namespace dock_test {
namespace {

// Visible message boxes of the dock: they are captioned "Pellamor".
int Boxes(DockRun& dock) {
    int n = 0;
    for (const win16::SurfaceInfo& s : dock.run().surfaces())
        n += s.visible && s.title == "Pellamor";
    return n;
}

// Files larger than `bytes` cannot be written while it lives (EFBIG, "File too large"): a full
// disk that even root meets.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        handler_ = signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    struct rlimit saved_ {};
    void (*handler_)(int) = nullptr;
};

// What is written to stderr while it lives, through a pipe (a file would meet the limit).
class StderrCapture {
  public:
    StderrCapture() {
        if (pipe(fds_) != 0) return;
        fflush(stderr);
        saved_ = dup(2);
        dup2(fds_[1], 2);
    }
    ~StderrCapture() { Take(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string Take() {
        if (saved_ < 0) return text_;
        fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        close(fds_[1]);
        saved_ = -1;
        char buffer[4096];
        for (ssize_t n; (n = read(fds_[0], buffer, sizeof buffer)) > 0;)
            text_.append(buffer, static_cast<std::size_t>(n));
        close(fds_[0]);
        return text_;
    }

  private:
    int fds_[2] = {-1, -1};
    int saved_ = -1;
    std::string text_;
};

// A change in memory, then the dock's save: something new to write each time.
void ChangeAndSave() {
    DockOptions.MaxView = !DockOptions.MaxView;
    WriteINIFile(Slot, DockOptions.DockSize);
}

TEST(Failures, AProfileThatCannotBeReadIsToldOnceAtTheStartAndNeverWrittenOver) {
    auto dir = std::make_shared<TempDir>();
    std::filesystem::create_directories(dir->path() / "pellamor.ini");  // no file can be read
    DockSetup setup;
    DockRun dock(setup, dir);
    EXPECT_EQ(Boxes(dock), 1) << "told at the start";
    dock.run().key(VK_RETURN);
    EXPECT_EQ(Boxes(dock), 0);
    ASSERT_TRUE(dock.DockSurface()) << "the dock runs on its defaults";
    EXPECT_EQ(DockOptions.Position, DOCK_RIGHT);
    dock.OnLoop(ChangeAndSave);
    dock.OnLoop(ChangeAndSave);
    EXPECT_EQ(Boxes(dock), 0) << "the same cause is not told again";
    StderrCapture stderrText;
    EXPECT_EQ(dock.CloseAndJoin(), 0);
    EXPECT_EQ(stderrText.Take(), "") << "it was told already";
    EXPECT_TRUE(std::filesystem::is_directory(dock.IniPath())) << "nothing written over it";
}

// The box runs a loop of its own, inside the dock's loop as it went idle: the close that
// the request asks for ends the box and the dock together.
TEST(Failures, ATerminationRequestWhileTheUnreadableProfileIsToldEndsTheDock) {
    auto dir = std::make_shared<TempDir>();
    std::filesystem::create_directories(dir->path() / "pellamor.ini");
    DockSetup setup;
    DockRun dock(setup, dir);
    ASSERT_EQ(Boxes(dock), 1);
    dock.run().terminate();
    ASSERT_TRUE(dock.run().finished()) << "the dock lives on after the box";
    EXPECT_EQ(dock.Join(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dock.IniPath()));
}

TEST(Failures, AFailedSaveIsOneBoxPerCauseWhileTheDockRuns) {
    DockSetup setup;
    setup.ini = "[Main Options]\nPosition=Left\n";
    DockRun dock(setup);
    {
        FileSizeLimit full(64);
        dock.OnLoop(ChangeAndSave);
        EXPECT_EQ(Boxes(dock), 1);
        dock.run().key(VK_RETURN);
        dock.OnLoop(ChangeAndSave);
        dock.OnLoop(ChangeAndSave);
        EXPECT_EQ(Boxes(dock), 0) << "the same cause again: no new box";
        EXPECT_EQ(dock.IniText(), *setup.ini) << "the file stays as it was";
    }
    dock.OnLoop(ChangeAndSave);
    EXPECT_EQ(Boxes(dock), 0);
    EXPECT_NE(dock.IniText(), *setup.ini) << "saved once the disk has room";
    {
        FileSizeLimit full(64);
        dock.OnLoop(ChangeAndSave);
        EXPECT_EQ(Boxes(dock), 1) << "failing again after a success is told";
        dock.run().key(VK_RETURN);
    }
    EXPECT_EQ(dock.CloseAndJoin(), 0);
}

TEST(Failures, ASaveThatFailsAtTheEndOfTheSessionIsALineOnStderr) {
    DockSetup setup;
    setup.ini = "[Main Options]\nPosition=Left\n";
    DockRun dock(setup);
    dock.OnLoop([] { DockOptions.MaxView = 1; });  // to be saved at the end
    std::string told;
    {
        FileSizeLimit full(64);
        StderrCapture stderrText;
        dock.run().terminate();
        EXPECT_EQ(dock.Join(), win16::kChangesLostStatus) << "no box held up the end";
        told = stderrText.Take();
    }
    EXPECT_EQ(told, "pellamor: " + dock.IniPath().string() +
                        " cannot be written: File too large; the file stays as it was and the "
                        "changes of this session are lost\n");
    EXPECT_EQ(dock.IniText(), *setup.ini);
}

}  // namespace
}  // namespace dock_test
