// Running programs: which windows belong to which slot, the mark of a slot whose program
// shows a window, bringing that window forward instead of a second copy, and the dock kept
// beside other programs' panels. The backend's stand-ins play the other programs' windows;
// the launches are real.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dock_run.h"
#include "launch_record.h"
#include "png_file.h"

namespace dock_test {
namespace {

using namespace std::chrono_literals;

// --- Which windows belong to a slot ----------------------------------------------------------

struct MatchCase {
    const char* name;
    const char* appName;    // the slot's file
    const char* slotClass;  // what its desktop entry's windows carry, "" for no entry
    const char* module;     // GetModuleFileName of the window's instance
    const char* className;  // GetClassName of the window
    bool belongs;
};

class Matching : public testing::TestWithParam<MatchCase> {};

TEST_P(Matching, AWindowBelongsToTheSlotsThatNameItsProgram) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(IsSlotWindow(c.appName, c.slotClass, c.module, c.className) != 0, c.belongs);
}

INSTANTIATE_TEST_SUITE_P(
    Running, Matching,
    testing::Values(
        // Started from the slot: its instance's module is the slot's own file, whatever the
        // script or wrapper went on to run.
        MatchCase{"StartedFromTheSlotThroughAScript", "C:\\BIN\\MYTERM.SH", "",
                  "C:\\BIN\\MYTERM.SH", "XTerm", true},
        MatchCase{"StartedElsewhereByItsPath", "Z:\\usr\\bin\\xterm", "", "Z:\\usr\\bin\\xterm",
                  "XTerm", true},
        MatchCase{"StartedElsewhereTheSlotNamingNoFolder", "xterm", "", "Z:\\usr\\bin\\xterm",
                  "XTerm", true},
        MatchCase{"AScriptsOwnProgramStartedElsewhereIsNotTheScript", "C:\\BIN\\MYTERM.SH", "",
                  "Z:\\usr\\bin\\xterm", "XTerm", false},
        // A desktop entry whose Exec line is a wrapper (sensible-browser): the browser's
        // windows carry the class the entry is named for.
        MatchCase{"AWrapperEntryByItsFileName", "Z:\\usr\\share\\applications\\firefox-esr.desktop",
                  "firefox-esr", "Z:\\usr\\lib\\firefox-esr\\firefox-esr", "firefox-esr", true},
        MatchCase{"AnEntryByItsStartupWMClass", "C:\\APPS\\CALC.DESKTOP", "Galculator",
                  "Z:\\usr\\bin\\galculator", "galculator", true},
        MatchCase{"AnEntryIsNotMatchedByItsFileNameAlone", "C:\\APPS\\XTERM.DESKTOP", "xterm",
                  "Z:\\usr\\bin\\xterm", "Gnome-terminal", false},
        MatchCase{"AnotherProgram", "Z:\\usr\\bin\\xterm", "", "Z:\\usr\\bin\\xclock", "XClock",
                  false},
        MatchCase{"AWindowWhoseModuleIsUnknown", "Z:\\usr\\bin\\xterm", "", "", "XTerm", false},
        MatchCase{"AnEmptySlot", "", "", "", "", false}),
    [](const testing::TestParamInfo<MatchCase>& info) { return info.param.name; });

// --- The mark and bringing windows forward ---------------------------------------------------

// The mark's pixels under slot `slot` of a top dock.
constexpr int kMarkX = 15, kMarkY = 35;

class RunningTest : public testing::Test {
  protected:
    // A top dock whose slots 1 and 2 start the recording program (slot 2 a copy of it under
    // another name, so another program to the dock).
    void Start(const std::string& more = "", const std::string& slot1 = "StartState=2\n") {
        std::filesystem::path other = programs_.path() / "other-recorder";
        if (!std::filesystem::exists(other)) std::filesystem::copy_file(RECORD_LAUNCH_PATH, other);
        std::string ini = "[Main Options]\nPosition=Top\n" + more +
                          "[Slot 1]\nAppName=" + RecordLaunchDos() + "\n" + slot1 +
                          "[Slot 2]\nAppName=" + zDrive(other) + "\nStartState=2\n";
        DockSetup setup;
        setup.ini = ini;
        dock_ = std::make_unique<DockRun>(setup);
    }
    win16::HeadlessOtherPrograms& others() { return dock_->run().backend().otherPrograms(); }
    win16::Pixel Mark(int slot) { return dock_->ClientPixel(38 * slot + kMarkX, kMarkY); }
    void DoubleClick(int slot, unsigned modifiers = 0) {
        dock_->run().doubleClick(38 * slot + 20, 20, modifiers);
    }
    // Slot 1's program started from the slot, showing one window; its id.
    std::uint64_t LaunchWithWindow(const char* title = "Recorder") {
        win16::ForeignWindowDescription w;
        w.className = "Record";
        w.title = title;
        w.frame = {100, 100, 300, 200};
        std::uint64_t id = others().showOnNextStart(w);
        DoubleClick(1);
        EXPECT_TRUE(recorder_.Wait()) << "started";
        return id;
    }
    bool Launched() { return recorder_.Wait(300ms).has_value(); }

    TempDir programs_;
    LaunchRecorder recorder_;
    std::unique_ptr<DockRun> dock_;
};

TEST_F(RunningTest, AWindowOfTheSlotsProgramMarksOnlyThatSlot) {
    Start();
    EXPECT_EQ(Mark(1), ExpectedFace(kMarkX, kMarkY)) << "nothing runs yet";
    std::uint64_t id = LaunchWithWindow();
    const win16::Pixel navy = win16::rgb(0, 0, 128), grey = win16::rgb(128, 128, 128);
    EXPECT_EQ(Mark(1), navy);
    EXPECT_EQ(Mark(2), ExpectedFace(kMarkX, kMarkY)) << "another program's slot";
    if (const char* docs = std::getenv("PELLAMOR_DOCS_DIR")) {  // the README's picture
        win16::Bitmap image = dock_->DockImage(), part(38 * 3 + 2, 40);
        win16::copyPixels(part, {0, 0}, image, part.bounds());
        std::string error;
        EXPECT_TRUE(win16::writePng(part, std::string(docs) + "/running.png", error)) << error;
    }
    EXPECT_EQ(dock_->ClientPixel(38 + 20, 20), dock_->ClientPixel(38 * 2 + 20, 20))
        << "the icon is not covered";

    // Minimized, restored, closed: each redraws that slot's square alone.
    std::optional<win16::SurfaceId> surface = dock_->DockSurface();
    ASSERT_TRUE(surface);
    auto onlySlotOneRedrawn = [&] {
        win16::PresentStats stats = dock_->run().backend().presented();
        ASSERT_FALSE(stats.rects.empty());
        for (const auto& [id, rect] : stats.rects) {
            if (id != *surface) continue;
            EXPECT_GE(rect.left, 1 + 38);
            EXPECT_LE(rect.right, 1 + 38 * 2);
        }
        dock_->run().backend().resetPresented();
    };
    dock_->run().backend().resetPresented();
    others().setIconic(id, true);
    dock_->run().waitIdle();
    EXPECT_EQ(Mark(1), grey) << "only minimized windows";
    onlySlotOneRedrawn();
    others().setIconic(id, false);
    dock_->run().waitIdle();
    EXPECT_EQ(Mark(1), navy);
    onlySlotOneRedrawn();
    others().removeWindow(id);
    dock_->run().waitIdle();
    EXPECT_EQ(Mark(1), ExpectedFace(kMarkX, kMarkY)) << "its window closed";
    onlySlotOneRedrawn();
}

// Wayland names no window's process: such a window has no instance, and its class alone
// tells whether it is a desktop entry's.
TEST_F(RunningTest, AWindowOfNoKnownProcessIsItsDesktopEntrysByItsClass) {
    std::filesystem::path entry = programs_.path() / "calc.desktop";
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Calc\nExec=galculator\n"
                            "StartupWMClass=Galculator\n";
    DockSetup setup;
    setup.ini = "[Main Options]\nPosition=Top\n[Slot 1]\nAppName=" + zDrive(entry) +
                "\n[Slot 2]\nAppName=" + RecordLaunchDos() + "\n";
    dock_ = std::make_unique<DockRun>(setup);
    others().addWindow(
        win16::ForeignWindowDescription{.className = "Record", .title = "not its program"});
    dock_->run().waitIdle();
    EXPECT_EQ(Mark(1), ExpectedFace(kMarkX, kMarkY));
    EXPECT_EQ(Mark(2), ExpectedFace(kMarkX, kMarkY)) << "a program's file needs its process";
    std::uint64_t id = others().addWindow(
        win16::ForeignWindowDescription{.className = "galculator", .title = "Calculator"});
    dock_->run().waitIdle();
    EXPECT_EQ(Mark(1), win16::rgb(0, 0, 128));
    others().removeWindow(id);
    dock_->run().waitIdle();
    EXPECT_EQ(Mark(1), ExpectedFace(kMarkX, kMarkY));
}

TEST_F(RunningTest, ADoubleClickBringsTheRunningProgramForwardRestoringIt) {
    Start();
    std::uint64_t first = LaunchWithWindow();
    others().setIconic(first, true);
    dock_->run().waitIdle();
    DoubleClick(1);
    EXPECT_FALSE(Launched()) << "no second copy";
    EXPECT_FALSE(others().window(first)->iconic) << "restored";
    EXPECT_EQ(GetActiveWindow(), FindWindow("Record", "Recorder"));

    // A second window of the same program: a double click while one is active goes to the
    // next, and round again.
    win16::ForeignWindowDescription w;
    w.className = "Record";
    w.title = "Second";
    w.frame = {120, 120, 320, 220};
    w.pid = others().window(first)->pid;
    others().addWindow(w);
    HWND hFirst = FindWindow("Record", "Recorder"), hSecond = FindWindow("Record", "Second");
    others().setActiveWindow(first);
    DoubleClick(1);
    EXPECT_EQ(GetActiveWindow(), hSecond);
    DoubleClick(1);
    EXPECT_EQ(GetActiveWindow(), hFirst);
    EXPECT_TRUE(dock_->run().pressHotKey(MOD_WIN, '1'));
    EXPECT_EQ(GetActiveWindow(), hSecond) << "Super+1 as the double click";
    EXPECT_FALSE(Launched());

    DoubleClick(1, MOD_SHIFT);
    EXPECT_TRUE(Launched()) << "Shift starts another copy";
    DoubleClick(2);
    EXPECT_TRUE(Launched()) << "another program's slot starts its own";
}

TEST_F(RunningTest, WithoutSwitchToRunningOrForStoredADoubleClickStartsAnotherCopy) {
    struct Case {
        const char* name;
        std::string options, slot1;
    };
    for (const Case& c : {Case{"switched off", "SwitchToRunning=No\n", "StartState=2\n"},
                          Case{"stored", "",
                               "StartState=3\nWinX=0\nWinY=0\nWinWidth=50\n"
                               "WinHeight=50\n"}}) {
        SCOPED_TRACE(c.name);
        Start(c.options, c.slot1);
        LaunchWithWindow();
        EXPECT_NE(Mark(1), ExpectedFace(kMarkX, kMarkY)) << "marked all the same";
        DoubleClick(1);
        EXPECT_TRUE(Launched());
        dock_.reset();
    }
}

TEST_F(RunningTest, SwitchToRunningIsOnByDefaultAndStoredOnlyWhenOff) {
    Start();
    EXPECT_EQ(DockOptions.SwitchToRunning, 1);
    EXPECT_EQ(dock_->CloseAndJoin(), 0);
    EXPECT_EQ(dock_->IniText().find("SwitchToRunning"), std::string::npos);
    dock_.reset();
    Start("SwitchToRunning=No\n");
    EXPECT_EQ(DockOptions.SwitchToRunning, 0);
    EXPECT_EQ(dock_->CloseAndJoin(), 0);
    EXPECT_NE(dock_->IniText().find("SwitchToRunning=No"), std::string::npos);
}

TEST_F(RunningTest, ADesktopThatHidesOtherProgramsWindowsLeavesNoMarkAndStartsACopy) {
    Start();
    dock_->run().backend().setCapabilities({.globalHotKeys = true});
    LaunchWithWindow();
    dock_->OnLoop([] { UpdateRunningSlots(); });
    EXPECT_EQ(Mark(1), ExpectedFace(kMarkX, kMarkY));
    DoubleClick(1);
    EXPECT_TRUE(Launched());
}

// --- Beside other panels -------------------------------------------------------------------

struct PanelCase {
    const char* name;
    const char* position;
    win16::DesktopBar panel;
    RECT window;              // where the dock's window goes
    win16::Rect reservation;  // what it reserves with Max View
};

class BesidePanels : public testing::TestWithParam<PanelCase> {};

TEST_P(BesidePanels, TheDockSitsBesideAnotherPanelAndReservesBesideIt) {
    const PanelCase& c = GetParam();
    DockSetup setup;
    setup.ini = std::string("[Main Options]\nPosition=") + c.position + "\nMaxView=Yes\n";
    DockRun dock(setup);
    dock.run().backend().setOtherDesktopBars({c.panel});  // a panel that comes after the dock
    dock.run().waitIdle();
    RECT r{};
    GetWindowRect(hwndDock, &r);
    EXPECT_EQ(r.left, c.window.left);
    EXPECT_EQ(r.top, c.window.top);
    EXPECT_EQ(r.right, c.window.right);
    EXPECT_EQ(r.bottom, c.window.bottom);
    std::vector<win16::Reservation> reserved = dock.run().backend().reservations();
    ASSERT_EQ(reserved.size(), 1u);
    EXPECT_EQ(reserved[0].strip, c.reservation);

    dock.run().backend().setOtherDesktopBars({});  // the panel went
    dock.run().waitIdle();
    GetWindowRect(hwndDock, &r);
    EXPECT_EQ(r.top, std::string(c.position) == "Bottom" ? 442 : 0) << "back at its edge";
}

INSTANTIATE_TEST_SUITE_P(
    Running, BesidePanels,
    testing::Values(PanelCase{"SameEdgeBottom",
                              "Bottom",
                              {win16::ScreenEdge::Bottom, 30, win16::Rect{0, 450, 640, 480}},
                              {0, 410, 640, 450},
                              {0, 410, 640, 450}},
                    PanelCase{"SameEdgeTop",
                              "Top",
                              {win16::ScreenEdge::Top, 24, win16::Rect{0, 0, 640, 24}},
                              {0, 24, 640, 64},
                              {0, 24, 640, 64}},
                    PanelCase{"AdjacentLeftPanelOfABottomDock",
                              "Bottom",
                              {win16::ScreenEdge::Left, 30, win16::Rect{0, 0, 30, 480}},
                              {30, 442, 640, 482},
                              {30, 442, 640, 480}},
                    PanelCase{"AdjacentBottomPanelOfALeftDock",
                              "Left",
                              {win16::ScreenEdge::Bottom, 30, win16::Rect{0, 450, 640, 480}},
                              {0, 0, 40, 450},
                              {0, 0, 40, 450}},
                    // A dock that keeps off the strips it finds, stacked beside ours: its strut
                    // takes in ours, its window lies past it, and ours stays where it is rather
                    // than climbing off it (and the other off ours, for ever).
                    PanelCase{"StackedBesideABottomDock",
                              "Bottom",
                              {win16::ScreenEdge::Bottom, 40, win16::Rect{0, 402, 640, 480}},
                              {0, 442, 640, 482},
                              {0, 442, 640, 480}},
                    PanelCase{"StackedBesideALeftDock",
                              "Left",
                              {win16::ScreenEdge::Left, 48, win16::Rect{0, 0, 88, 480}},
                              {0, 0, 40, 480},
                              {0, 0, 40, 480}},
                    // One at the edge, only deeper than the dock, is one to move off.
                    PanelCase{"DeeperAtTheBottomEdge",
                              "Bottom",
                              {win16::ScreenEdge::Bottom, 100, win16::Rect{0, 380, 640, 480}},
                              {0, 340, 640, 380},
                              {0, 340, 640, 380}},
                    PanelCase{"DeeperAtTheLeftEdge",
                              "Left",
                              {win16::ScreenEdge::Left, 60, win16::Rect{0, 0, 60, 480}},
                              {60, 0, 100, 480},
                              {60, 0, 100, 480}}),
    [](const testing::TestParamInfo<PanelCase>& info) { return info.param.name; });

}  // namespace
}  // namespace dock_test
