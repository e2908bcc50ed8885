// Launching a slot's program: the show command of each start state, the directory and the
// parameters that the started program gets, the states that launch nothing, and the
// "Stored" placement of the started program's window. On headless, the backend's stand-ins
// play the started program's window and the windows of the programs the user is in.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dock_run.h"
#include "launch_record.h"
#include "pictures.h"
#include "scoped_env.h"

namespace dock_test {
namespace {

constexpr int kLaunchRecheckMillis = 100;  // how often the platform looks for the first window

using namespace std::chrono_literals;

struct SlotSetup {
    int startState;  // -1: the key is missing
    int x, y, width, height;
    std::string appName = RecordLaunchDos();
};

// A top dock with one application slot per entry from index 1 on, each starting the recording
// program in C:\RUN with two parameters.
std::string ExecIni(const std::vector<SlotSetup>& slots) {
    std::string ini = "[Main Options]\nPosition=Top\n";
    int n = 1;
    for (const SlotSetup& s : slots) {
        ini += "[Slot " + std::to_string(n++) + "]\nAppName=" + s.appName +
               "\nCmdLine=-p \"two words\"\nRunTimeDir=C:\\RUN\n";
        if (s.startState >= 0) ini += "StartState=" + std::to_string(s.startState) + "\n";
        ini += "WinX=" + std::to_string(s.x) + "\nWinY=" + std::to_string(s.y) +
               "\nWinWidth=" + std::to_string(s.width) + "\nWinHeight=" + std::to_string(s.height) +
               "\n";
    }
    return ini;
}

// Gives edges, not sizes: a window at 10,20 of 400 by 200 reads "10,20,410,220".
std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

class ExecTest : public testing::Test {
  protected:
    void Start(const std::vector<SlotSetup>& slots) {
        auto dir = std::make_shared<TempDir>();
        std::filesystem::create_directory(dir->path() / "RUN");
        runDir_ = std::filesystem::canonical(dir->path() / "RUN").string();
        std::filesystem::copy_file(RECORD_LAUNCH_PATH, dir->path() / "RUN" / "PLANTED.EXE");
        const std::string entry = "[Desktop Entry]\nType=Application\nExec=";
        WriteFileText(dir->path() / "RUN" / "bad.desktop",
                      entry + std::string(RECORD_LAUNCH_PATH) + " \"%f\"\n");
        WriteFileText(dir->path() / "RUN" / "term.desktop",
                      entry + std::string(RECORD_LAUNCH_PATH) + " %f\nTerminal=true\n");
        WriteFileText(dir->path() / "RUN" / "relative.desktop", entry + "./no-such-program\n");
        for (const char* launcher : {"bad.desktop", "term.desktop", "relative.desktop"})
            std::filesystem::permissions(dir->path() / "RUN" / launcher,
                                         std::filesystem::perms(0755));  // trusted by the user
        WriteFileText(dir->path() / "RUN" / "invoice.pdf.desktop",       // never trusted: mode 644
                      entry + std::string(RECORD_LAUNCH_PATH) + "\nName=invoice.pdf\n");
        DockSetup setup;
        setup.ini = ExecIni(slots);
        dock_ = std::make_unique<DockRun>(setup, dir);
        dock_->OnLoop([this] {
            arrow_ = LoadCursor(nullptr, IDC_ARROW);
            remove_ = LoadCursor(hAppInst, "RemoveSlot");
        });
    }

    // Slots are 38 pixels apart along the top dock, so slot 1 is hit at x 58, near its middle. The
    // clock moves on first to keep this double click apart from an earlier one.
    void DoubleClick(int slot) {
        dock_->run().advanceClock(1000);
        dock_->run().doubleClick(38 * slot + 20, 20);
    }

    win16::HeadlessOtherPrograms& Others() { return dock_->run().backend().otherPrograms(); }

    // The first window of the program that the launch starts, as the desktop shows it.
    static win16::ForeignWindowDescription StartedWindow(std::uint64_t owner = 0) {
        return {"Started", "started", {300, 300, 400, 380}, owner};
    }
    // The window of another program that the user is in.
    static win16::ForeignWindowDescription UsersWindow(const char* name) {
        win16::ForeignWindowDescription w{name, name, {50, 60, 250, 160}};
        w.active = true;
        return w;
    }

    // The arrow is shown once the loop is idle, within a few seconds of real time (a started
    // program's end arrives as a signal).
    bool ArrowOnceIdle() {
        for (int i = 0; i < 200; ++i) {
            dock_->OnLoop([] {});
            if (ShowsCursor(dock_->run().pointer(), arrow_)) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    std::string Frame(std::uint64_t id) {
        std::optional<win16::ForeignInfo> w = Others().window(id);
        if (!w) return "gone";
        return Text(RECT{w->frame.left, w->frame.top, w->frame.right, w->frame.bottom});
    }

    // Declared before dock_, so it is destroyed after it and outlives the running dock.
    LaunchRecorder recorder_;
    std::unique_ptr<DockRun> dock_;
    std::string runDir_;
    HCURSOR arrow_ = nullptr;
    // Any cursor other than the arrow would do: it shows whether a launch touched the cursor.
    HCURSOR remove_ = nullptr;
};

TEST_F(ExecTest, EachStartStateStartsTheProgramWithItsShowCommand) {
    Start({{0, 0, 0, 400, 200}, {1, 0, 0, 400, 200}, {2, 0, 0, 400, 200}, {3, 0, 0, 400, 200}});
    const char* expected[] = {"2", "3", "1", "1"};
    for (int state = 0; state < 4; ++state) {
        SCOPED_TRACE(state);
        DoubleClick(1 + state);
        std::optional<LaunchRecord> record = recorder_.Wait();
        ASSERT_TRUE(record) << "the program was started";
        EXPECT_EQ(record->showState, expected[state]);
        EXPECT_EQ(record->directory, runDir_);
        EXPECT_EQ(record->args(), (std::vector<std::string>{"-p", "two words"}));
    }
}

// A program named without a directory is not taken from the working directory, where any
// file of its name could lie; ".\\NAME" says that the one there is meant.
TEST_F(ExecTest, ABareProgramNameIsNeverTakenFromTheWorkingDirectory) {
    // Both slots name the same existing file, so only the form of the name can make the
    // difference.
    Start({{2, 0, 0, 400, 200, "PLANTED.EXE"}, {2, 0, 0, 400, 200, ".\\PLANTED.EXE"}});
    DoubleClick(1);
    // Waited out before the second double click, whose record could otherwise be taken for this
    // one.
    EXPECT_FALSE(recorder_.Wait(300ms)) << "nothing was started";
    DoubleClick(2);
    std::optional<LaunchRecord> record = recorder_.Wait();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->directory, runDir_);
}

// A start that fails is told, by the name the user knows and why, in the system's terms:
// the file that is not there by its Unix path, the program an entry needs, the kind of a
// document that no program opens. Nothing is started.
TEST_F(ExecTest, AStartThatFailsIsToldWhy) {
    struct Case {
        const char* appName;
        std::string told;  // after runDir_ is known: "@" stands for it
    };
    const Case cases[] = {
        {"C:\\RUN\\bad.desktop",
         "Cannot start bad.desktop.\nThe Exec line of @/bad.desktop "
         "cannot be run safely: " RECORD_LAUNCH_PATH " \"%f\""},
        {"C:\\RUN\\term.desktop",
         "Cannot start term.desktop.\nIt runs in a terminal, and there is no x-terminal-emulator "
         "or xterm on the PATH."},
        {"C:\\RUN\\gone.desktop",
         "Cannot start Gone.\nIts program /nowhere/gone-program is not there."},
        // A launcher the user never trusted (mode 644) goes by its file, not the Name it gives.
        {"C:\\RUN\\invoice.pdf.desktop",
         "Cannot start invoice.pdf.desktop.\nIt is a desktop entry that is not marked as "
         "trusted, so it is not started. If you trust it, make it your own file and executable "
         "(chmod +x) to allow it."},
        // An Exec program relative to the entry's folder, not there.
        {"C:\\RUN\\relative.desktop",
         "Cannot start relative.desktop.\nIts program ./no-such-program is not there, in @."},
        {"C:\\RUN\\GONE.EXE", "Cannot start GONE.EXE.\n@/GONE.EXE is not there."},
        {"Z:\\usr\\bin\\doesnotexist",
         "Cannot start doesnotexist.\n/usr/bin/doesnotexist is not there."},
        {"doesnotexist",
         "Cannot start doesnotexist.\nThere is no program doesnotexist on the PATH."},
        {"C:\\RUN\\data.xyz",
         "Cannot open data.xyz.\nNo program is set to open it (a plain "
         "text document)."},
    };
    std::vector<SlotSetup> slots;
    for (const Case& c : cases) slots.push_back({2, 0, 0, 400, 200, c.appName});
    Start(slots);
    WriteFileText(std::filesystem::path(runDir_) / "gone.desktop",
                  "[Desktop Entry]\nType=Application\nName=Gone\nExec=/nowhere/gone-program\n");
    std::filesystem::permissions(std::filesystem::path(runDir_) / "gone.desktop",
                                 std::filesystem::perms(0755));
    WriteFileText(std::filesystem::path(runDir_) / "data.xyz", "some words\n");
    TempDir noTerminal;
    test_support::ScopedEnv path("PATH", noTerminal.path().c_str());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].appName);
        std::string told = cases[i].told;
        for (std::size_t at; (at = told.find('@')) != std::string::npos;)
            told.replace(at, 1, runDir_);
        DoubleClick(static_cast<int>(i) + 1);
        EXPECT_EQ(dock_->MessageTexts(), std::vector<std::string>{told});
        dock_->run().key(VK_RETURN);
        EXPECT_EQ(dock_->MessageTexts(), std::vector<std::string>{});
        EXPECT_FALSE(recorder_.Wait(100ms)) << "nothing was started";
    }
}

// The started program ends while the dock waits for input: it is reaped then, not at the
// next event, so no zombie is left.
TEST_F(ExecTest, AProgramThatEndsIsReapedWhileTheDockWaits) {
    Start({{2, 0, 0, 400, 200}});
    // A directory of this test's own, where the record's file name gives the process id. The
    // variable is set before the double click because the started program inherits the
    // environment.
    TempDir records;
    ::setenv("RECORD_LAUNCH_FILE", (records.path().string() + "/").c_str(), 1);
    DoubleClick(1);
    pid_t pid = 0;
    // One deadline for both loops: the start and the reaping together get 10 seconds.
    auto until = std::chrono::steady_clock::now() + 10s;
    while (pid == 0 && std::chrono::steady_clock::now() < until) {
        // A name ending in .part does not count as a record yet.
        for (const auto& f : std::filesystem::directory_iterator(records.path()))
            if (f.path().extension() != ".part") pid = std::stoi(f.path().filename().string());
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_GT(pid, 0) << "the program was started";
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    // A zombie keeps its /proc entry until its parent collects it. The loop sends the dock no
    // input, so the entry can go only if the dock reaps while it waits.
    while (std::filesystem::exists(proc) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(std::filesystem::exists(proc)) << "process " << pid << " is left a zombie";
}

TEST_F(ExecTest, StatesAboveThreeLaunchNothingAndLeaveTheCursor) {
    Start({{4, 0, 0, 400, 200}, {-1, 0, 0, 400, 200}, {2, 0, 0, 400, 200}});
    ASSERT_EQ(Slot[2].StartState, 65535);
    for (short slot : {1, 2}) {
        SCOPED_TRACE(slot);
        dock_->OnLoop([&] {
            SetCursor(remove_);
            ExecSlot(slot, Slot[slot].CmdLine);
        });
        EXPECT_TRUE(ShowsCursor(dock_->run().pointer(), remove_)) << "the cursor is not changed";
        DoubleClick(slot);
        EXPECT_FALSE(recorder_.Wait(300ms)) << "nothing was started";
    }
    dock_->OnLoop([&] {
        SetCursor(remove_);
        ExecSlot(3, Slot[3].CmdLine);
    });
    EXPECT_TRUE(recorder_.Wait());
    EXPECT_TRUE(ArrowOnceIdle()) << "a launch ends with the arrow once the program is done";
}

// The wait cursor from the start until the program shows its first window, for 10 s at most,
// and not at all after a start that failed.
TEST_F(ExecTest, TheWaitCursorLastsUntilTheFirstWindowAtMostTenSeconds) {
    const std::string sleeper = "Z:\\bin\\sleep";
    Start({{2, 0, 0, 400, 200, sleeper}, {2, 0, 0, 400, 200, "C:\\RUN\\GONE.EXE"}});
    dock_->OnLoop([] { std::strcpy(Slot[1].CmdLine, "5"); });  // runs, and shows no window
    HCURSOR wait = nullptr;
    dock_->OnLoop([&] { wait = LoadCursor(nullptr, IDC_WAIT); });
    auto shows = [&](HCURSOR c) { return ShowsCursor(dock_->run().pointer(), c); };

    DoubleClick(1);
    EXPECT_TRUE(shows(wait)) << "it loads";
    dock_->run().advanceClock(5000);
    EXPECT_TRUE(shows(wait)) << "still no window";
    const std::uint64_t shown = Others().showForLastStart(StartedWindow());
    dock_->run().advanceClock(kLaunchRecheckMillis);
    EXPECT_TRUE(shows(arrow_)) << "its first window came";
    Others().removeWindow(shown);  // closed: the next double click starts it again

    DoubleClick(1);
    EXPECT_TRUE(shows(wait));
    dock_->run().advanceClock(9000);
    EXPECT_TRUE(shows(wait));
    dock_->run().advanceClock(1000);
    EXPECT_TRUE(shows(arrow_)) << "10 s are up";

    DoubleClick(1);
    EXPECT_TRUE(shows(wait));
    DoubleClick(2);  // a start that fails ends the wait at once
    EXPECT_TRUE(shows(arrow_));
    dock_->run().key(VK_RETURN);  // the failure's message
}

// The user was typing in another program's window, which stays active through the click
// (the dock takes no focus): the started program's window is placed, the user's is not, and
// neither changes its place in the stacking.
TEST_F(ExecTest, StoredPlacesTheStartedWindowAndKeepsItsStackingOrder) {
    Start({{3, 10, 20, 400, 200}});
    std::uint64_t editor = Others().addWindow(UsersWindow("Editor"));
    std::uint64_t started = Others().showOnNextStart(StartedWindow());
    std::vector<win16::SurfaceInfo> before = dock_->run().surfaces();
    DoubleClick(1);
    EXPECT_EQ(Frame(started), "10,20,410,220");
    EXPECT_EQ(Others().window(started)->raised, 0) << "not raised";
    EXPECT_EQ(Frame(editor), "50,60,250,160");
    std::vector<win16::SurfaceInfo> after = dock_->run().surfaces();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].id, before[i].id) << i;
    std::optional<LaunchRecord> record = recorder_.Wait();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->showState, "1");
}

TEST_F(ExecTest, StoredWithAnOwnedPopUpActivePlacesItsOwner) {
    Start({{3, 10, 20, 400, 200}});
    win16::ForeignWindowDescription main = StartedWindow();
    main.frame = {200, 200, 500, 400};
    std::uint64_t owner = Others().addWindow(main);
    std::uint64_t popup = Others().showOnNextStart(StartedWindow(owner));
    DoubleClick(1);
    EXPECT_EQ(Frame(owner), "10,20,410,220");
    EXPECT_EQ(Frame(popup), "300,300,400,380");
    EXPECT_TRUE(recorder_.Wait());
}

// Files dropped from another program's window leave that window active: it is never the one
// placed, whether or not the started program shows a window.
TEST_F(ExecTest, StoredAfterADropNeverPlacesTheWindowTheFilesCameFrom) {
    for (bool shows : {true, false}) {
        SCOPED_TRACE(shows ? "the started program shows a window" : "it shows none");
        Start({{3, 10, 20, 400, 200}});
        std::uint64_t files = Others().addWindow(UsersWindow("Files"));
        std::uint64_t started = shows ? Others().showOnNextStart(StartedWindow()) : 0;
        std::filesystem::path file = dock_->dir()->path() / "RUN" / "dropped.txt";
        WriteFileText(file, "x");
        dock_->run().drop(38 + 20, 20, {file.string()});
        std::optional<LaunchRecord> record = recorder_.Wait();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->args(),
                  (std::vector<std::string>{"-p", "two words", std::filesystem::canonical(file)}));
        EXPECT_EQ(Frame(files), "50,60,250,160");
        if (shows) {
            EXPECT_EQ(Frame(started), "10,20,410,220");
        }
        dock_.reset();
    }
}

TEST_F(ExecTest, StoredWithTheDockStayingActivePlacesNothing) {
    Start({{3, 10, 20, 400, 200}});
    win16::ForeignWindowDescription other = UsersWindow("Other");
    other.active = false;
    std::uint64_t id = Others().addWindow(other);
    DoubleClick(1);  // the click makes the dock the active window
    EXPECT_TRUE(recorder_.Wait()) << "the program was started all the same";
    EXPECT_EQ(Frame(id), "50,60,250,160");
    EXPECT_EQ(Others().window(id)->moves, 0);
    RECT dock{};
    dock_->OnLoop([&] { GetWindowRect(hwndDock, &dock); });
    EXPECT_EQ(Text(dock), "0,0,642,40") << "the dock is not placed either";
}

TEST_F(ExecTest, StoredTakesNegativeCoordinates) {
    Start({{3, -4, -4, 648, 488}});
    ASSERT_EQ(Slot[1].WinX, 65532);
    std::uint64_t started = Others().showOnNextStart(StartedWindow());
    dock_->OnLoop([&] { ExecSlot(1, ""); });
    EXPECT_EQ(Frame(started), "-4,-4,644,484");
    std::optional<LaunchRecord> record = recorder_.Wait();
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->args().empty()) << "an empty parameter string";
}

}  // namespace
}  // namespace dock_test
