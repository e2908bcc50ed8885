// The dock on the screens a desktop has: several monitors with the primary anywhere among
// them, monitors that change while the dock runs, portrait screens, and a scale factor.
// Points given to the headless run are the display's; the dock sees the primary's.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dock_run.h"
#include "pictures.h"

namespace dock_test {
namespace {

constexpr char kMainOptions[] = "Pellamor Main Options";

// An 800 x 600 monitor on the left of the 1024 x 768 primary, which lies at display x 800.
DockSetup PrimaryOnTheRight(const std::string& ini) {
    DockSetup setup;
    setup.monitors = {{"LEFT", {0, 0, 800, 600}}, {"RIGHT", {800, 0, 1824, 768}}};
    setup.monitor = "RIGHT";
    setup.ini = ini;
    return setup;
}

// `count` application slots in sections 1 to count, each named after its section.
std::string AppSections(int count) {
    std::string ini;
    for (int n = 1; n <= count; ++n) {
        ini += "[Slot " + std::to_string(n) + "]\nAppName=C:\\APP" + std::to_string(n) +
               ".EXE\nStartState=2\n";
    }
    return ini;
}

std::map<int, std::string> SectionAppNames(const IniSections& ini) {
    std::map<int, std::string> names;
    for (const auto& [section, keys] : ini) {
        if (section.rfind("Slot ", 0) != 0) continue;
        std::map<std::string, std::string> k = KeyMap(keys);
        if (k.count("AppName")) names[std::stoi(section.substr(5))] = k["AppName"];
    }
    return names;
}

win16::Rect DockFrame(const DockRun& dock) {
    auto info = dock.DockSurfaceInfo();
    return info ? info->frame : win16::Rect{};
}

std::string Text(const win16::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// --- Several monitors --------------------------------------------------------------------------

struct EdgeCase {
    const char* position;
    win16::Rect frame;  // display pixels: the start-up placement on the primary
};

class OnThePrimary : public testing::TestWithParam<EdgeCase> {};

// The program places itself at 0,0-based coordinates as ever; they are the primary's.
TEST_P(OnThePrimary, TheDockLiesOnItsEdgeOfThePrimaryMonitor) {
    const EdgeCase& c = GetParam();
    DockRun dock(PrimaryOnTheRight(std::string("[Main Options]\nPosition=") + c.position + "\n"));
    EXPECT_EQ(DockOptions.ScreenWidth, 1024);
    EXPECT_EQ(DockOptions.ScreenHeight, 768);
    EXPECT_EQ(Text(DockFrame(dock)), Text(c.frame));

    // A file dropped on slot 2 at the display's point lands in slot 2.
    bool row = c.frame.height() == 40;
    int x = c.frame.left + 1 + (row ? 2 * 38 + 19 : 19);
    int y = c.frame.top + 1 + (row ? 19 : 2 * 38 + 19);
    std::filesystem::path file = dock.dir()->path() / "TOOL.EXE";
    WriteFileText(file, "text\n");
    dock.run().drop(x, y, {file.string()});
    EXPECT_EQ(Slot[2].SlotType, SLOT_APPLICATION);
    EXPECT_EQ(std::string(Slot[2].AppName), "C:\\TOOL.EXE");
}

INSTANTIATE_TEST_SUITE_P(
    Screens, OnThePrimary,
    testing::Values(EdgeCase{"Right", win16::Rect::fromSize(1786, 0, 40, 770)},
                    EdgeCase{"Left", win16::Rect::fromSize(800, 0, 40, 770)},
                    EdgeCase{"Top", win16::Rect::fromSize(800, 0, 1026, 40)},
                    EdgeCase{"Bottom", win16::Rect::fromSize(800, 730, 1026, 40)}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return info.param.position; });

TEST(Screens, WithoutASettingTheFirstMonitorIsThePrimary) {
    DockSetup setup = PrimaryOnTheRight("");
    setup.monitor = "";
    DockRun dock(setup);
    EXPECT_EQ(DockOptions.ScreenWidth, 800);
    EXPECT_EQ(Text(DockFrame(dock)), Text(win16::Rect::fromSize(762, 0, 40, 602)));
}

// Grab Window on another program's window on the left monitor stores negative coordinates,
// and the stored rectangle given back to that window, as the "Stored" start state gives it,
// puts the window back at the same place.
TEST(Screens, AGrabbedWindowOnTheOtherMonitorComesBackToTheSamePlace) {
    DockRun dock(PrimaryOnTheRight(
        "[Main Options]\nPosition=Top\n[Slot 1]\nAppName=C:\\EDIT.EXE\nStartState=2\n"));
    win16::ForeignWindowDescription window;
    window.className = "Editor";
    window.title = "Editor";
    window.frame = win16::Rect::fromSize(100, 300, 500, 200);
    std::uint64_t editor = dock.run().backend().otherPrograms().addWindow(window);

    dock.run().click(800 + 1 + 38 + 19, 20, 3);
    HWND dlg = FindWindow(nullptr, "Application Options");
    ASSERT_TRUE(dlg);
    auto clickItem = [&](int id) {
        RECT r{};
        GetWindowRect(GetDlgItem(dlg, id), &r);
        dock.run().click(800 + (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    clickItem(450);  // Grab Window
    dock.run().click(300, 400);
    dock.run().key(VK_RETURN);  // the box that says it was grabbed
    clickItem(10);
    ASSERT_FALSE(IsWindow(dlg));
    EXPECT_EQ(static_cast<short>(Slot[1].WinX), -700);
    EXPECT_EQ(static_cast<short>(Slot[1].WinY), 300);
    EXPECT_EQ(Slot[1].WinWidth, 500);
    EXPECT_EQ(Slot[1].WinHeight, 200);
    EXPECT_EQ(Slot[1].StartState, START_STORED);
    ASSERT_TRUE(SectionAppNames(dock.Ini()).count(1)) << "OK saved the slot";
    EXPECT_EQ(KeyMap(dock.Ini().at("Slot 1"))["WinX"], "-700");

    dock.run().backend().otherPrograms().moveWindow(
        {editor}, win16::Rect::fromSize(900, 50, 500, 200), false);
    dock.run().backend().otherPrograms().setActiveWindow(editor);
    dock.OnLoop([] {
        const SLOT_ENTRY* Entry = &Slot[1];
        SetWindowPos(GetActiveWindow(), HWND_NOTOPMOST, static_cast<short>(Entry->WinX),
                     static_cast<short>(Entry->WinY), static_cast<short>(Entry->WinWidth),
                     static_cast<short>(Entry->WinHeight), SWP_NOZORDER);
    });
    EXPECT_EQ(Text(dock.run().backend().otherPrograms().window(editor)->frame),
              Text(win16::Rect::fromSize(100, 300, 500, 200)));
}

// --- Screens too small for the built-in slots ---------------------------------------------------

struct SmallScreen {
    const char* name;
    DockSetup setup;
    short dockSize;  // the records the screen's length gives: slot 0 and what fits after it
};

DockSetup SmallSetup(int width, int height, int scale) {
    DockSetup setup;
    setup.width = width;
    setup.height = height;
    setup.scale = scale;
    return setup;
}

DockSetup TinyPrimary() {
    DockSetup setup;
    setup.monitors = {{"BIG", {0, 0, 1024, 768}}, {"TINY", {0, 0, 100, 100}}};
    setup.monitor = "TINY";
    return setup;
}

class TooSmallForTheBuiltIns : public testing::TestWithParam<SmallScreen> {};

// Every built-in switched on, on a screen whose length gives fewer records than they need:
// those that fit are shown in their order, the others are not, and the file keeps every
// switch and every application slot as it was.
TEST_P(TooSmallForTheBuiltIns, TheSlotsThatDoNotFitAreNotShownAndStayStored) {
    DockSetup setup = GetParam().setup;
    setup.ini =
        "[Main Options]\nWinExitActive=Yes\nClockActive=Yes\nMailActive=Yes\n" + AppSections(3);
    DockRun dock(setup);
    ASSERT_EQ(DockOptions.DockSize, GetParam().dockSize);
    const WORD builtIns[] = {SLOT_DOCKOPTIONS, SLOT_WINEXIT, SLOT_CLOCK};
    for (short i = 0; i < DockOptions.DockSize; ++i) EXPECT_EQ(Slot[i].SlotType, builtIns[i]) << i;
    dock.OnLoop([] { WriteINIFile(Slot, DockOptions.DockSize); });
    EXPECT_EQ(dock.CloseAndJoin(), 0);

    std::map<std::string, std::string> main = KeyMap(dock.Ini()["Main Options"]);
    EXPECT_EQ(main["WinExitActive"], "Yes");
    EXPECT_EQ(main["ClockActive"], "Yes");
    EXPECT_EQ(main["MailActive"], "Yes");
    std::map<int, std::string> saved = SectionAppNames(dock.Ini());
    EXPECT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[3], "C:\\APP3.EXE");
}

INSTANTIATE_TEST_SUITE_P(Screens, TooSmallForTheBuiltIns,
                         testing::Values(SmallScreen{"OnePixelHigh", SmallSetup(76, 1, 1), 3},
                                         SmallScreen{"ScaleFour", SmallSetup(400, 300, 4), 3},
                                         SmallScreen{"TinyPrimary", TinyPrimary(), 3},
                                         SmallScreen{"OneSlotLong", SmallSetup(37, 20, 1), 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Monitors that change ----------------------------------------------------------------------

// A full dock on 1024 x 768 keeps all 26 application slots on 640 x 480, saves them all
// there, and shows them again when the screen is back.
TEST(DisplayChange, ASmallerScreenKeepsEverySlotAndTheDockFollowsBothChanges) {
    DockSetup setup;
    setup.width = 1024;
    setup.height = 768;
    setup.ini = "[Main Options]\nPosition=Bottom\n" + AppSections(26);
    DockRun dock(setup);
    ASSERT_EQ(DockOptions.DockSize, 27);

    dock.run().setMonitors({{"", {0, 0, 640, 480}}});
    EXPECT_EQ(DockOptions.ScreenWidth, 640);
    EXPECT_EQ(DockOptions.ScreenHeight, 480);
    EXPECT_EQ(DockOptions.DockSize, 27) << "the array never shrinks";
    EXPECT_EQ(Text(DockFrame(dock)), Text(win16::Rect::fromSize(0, 442, 640, 40)))
        << "placed as Main Options places it";
    dock.OnLoop([] { WriteINIFile(Slot, DockOptions.DockSize); });
    std::map<int, std::string> saved = SectionAppNames(dock.Ini());
    EXPECT_EQ(saved.size(), 26u);
    EXPECT_EQ(saved[26], "C:\\APP26.EXE");

    dock.run().setMonitors({{"", {0, 0, 1024, 768}}});
    EXPECT_EQ(Text(DockFrame(dock)), Text(win16::Rect::fromSize(0, 730, 1024, 40)));
    EXPECT_EQ(SlotDifference(dock.DockImage(), 26), "") << "the last slot is shown again";
    EXPECT_EQ(dock.CloseAndJoin(), 0);
    EXPECT_EQ(SectionAppNames(dock.Ini()).size(), 26u);
}

// A wider screen brings in the slots its width holds, loaded from the sections above the
// old range exactly as the start-up load would have loaded them (the Exit Windows slot
// shifts them by one), never emptied.
TEST(DisplayChange, AWiderScreenLoadsTheSectionsOfTheSlotsItAdds) {
    DockSetup setup;
    setup.ini = "[Main Options]\nPosition=Bottom\nWinExitActive=Yes\n" + AppSections(25);
    DockRun dock(setup);
    ASSERT_EQ(DockOptions.DockSize, 17);
    ASSERT_EQ(std::string(Slot[16].AppName), "C:\\APP15.EXE");
    dock.OnLoop([] { WriteINIFile(Slot, DockOptions.DockSize); });
    ASSERT_EQ(SectionAppNames(dock.Ini()).size(), 25u) << "a save leaves the sections above alone";

    dock.run().setMonitors({{"", {0, 0, 1024, 768}}});
    ASSERT_EQ(DockOptions.DockSize, 27);
    for (int i = 17; i < 27; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Slot[i].SlotType, SLOT_APPLICATION);
        EXPECT_EQ(std::string(Slot[i].AppName), "C:\\APP" + std::to_string(i - 1) + ".EXE");
        EXPECT_EQ(SlotDifference(dock.DockImage(), i), "");
    }
    EXPECT_EQ(dock.CloseAndJoin(), 0);
    std::map<int, std::string> saved = SectionAppNames(dock.Ini());
    EXPECT_EQ(saved.size(), 25u);
    EXPECT_EQ(saved[25], "C:\\APP25.EXE");
}

// A drop that tells the user of a refused file does so at its end, in one box, while it still
// holds the array; a display change meanwhile moves the dock at once and grows the array
// after the drop.
TEST(DisplayChange, DuringADropsMessageTheArrayGrowsOnlyAfterTheDrop) {
    DockSetup setup;
    setup.ini = "[Main Options]\nPosition=Top\n[Slot 20]\nAppName=C:\\APP20.EXE\n";
    DockRun dock(setup);
    std::filesystem::path file = dock.dir()->path() / "NOTE.QQZZ";
    WriteFileText(file, "text\n");
    dock.run().drop(1 + 2 * 38 + 19, 20, {file.string()});
    ASSERT_TRUE(dock.run().findSurface("Pellamor")) << "the file has no program";
    ASSERT_EQ(Slot[2].SlotType, SLOT_EMPTY) << "the refused file left the slot empty";

    dock.run().setMonitors({{"", {0, 0, 1024, 768}}});
    EXPECT_EQ(Text(DockFrame(dock)), Text(win16::Rect::fromSize(0, 0, 1024, 40)));
    EXPECT_EQ(DockOptions.DockSize, 17);
    dock.run().key(VK_RETURN);
    EXPECT_EQ(DockOptions.DockSize, 27);
    EXPECT_EQ(std::string(Slot[20].AppName), "C:\\APP20.EXE");
}

// The dock follows its primary when the monitor on its left is unplugged; the slots stay.
TEST(DisplayChange, AnUnpluggedMonitorMovesThePrimarysCorner) {
    DockRun dock(PrimaryOnTheRight("[Main Options]\nPosition=Right\n" + AppSections(3)));
    dock.run().setMonitors({{"RIGHT", {0, 0, 1024, 768}}});
    EXPECT_EQ(Text(DockFrame(dock)), Text(win16::Rect::fromSize(986, 0, 40, 768)));
    EXPECT_EQ(std::string(Slot[3].AppName), "C:\\APP3.EXE");
    ASSERT_FALSE(dock.run().findSurface("Pellamor"));
    dock.run().doubleClick(986 + 20, 20);
    EXPECT_TRUE(dock.run().findSurface("Pellamor"))
        << "a double click on slot 0 at its new place opens the about box";
}

// --- Portrait screens --------------------------------------------------------------------------

// A column takes its slots from the longer side: 1024 / 38 + 1 = 27 on a 600 x 1024 screen,
// where the width would give 16; the file's sections up to 26 are read and written.
TEST(PortraitScreen, AColumnHasASlotForEverySquareOfItsLength) {
    DockSetup setup;
    setup.width = 600;
    setup.height = 1024;
    setup.ini = "[Main Options]\nPosition=Right\n" + AppSections(24);
    DockRun dock(setup);
    ASSERT_EQ(DockOptions.DockSize, 27);
    EXPECT_EQ(std::string(Slot[24].AppName), "C:\\APP24.EXE");
    std::filesystem::path file = dock.dir()->path() / "TOOL.EXE";
    WriteFileText(file, "text\n");
    dock.run().drop(562 + 20, 1 + 25 * 38 + 19, {file.string()});  // the last whole square
    EXPECT_EQ(std::string(Slot[25].AppName), "C:\\TOOL.EXE");
    EXPECT_EQ(KeyMap(dock.Ini().at("Slot 25"))["AppName"], "C:\\TOOL.EXE");
}

// --- Scale ---------------------------------------------------------------------------------------

// Every pixel of `small`, as an n x n square of `big`.
std::string Magnified(const win16::Bitmap& small, const win16::Bitmap& big, int n) {
    if (big.width() != small.width() * n || big.height() != small.height() * n)
        return "size " + std::to_string(big.width()) + "x" + std::to_string(big.height());
    for (int y = 0; y < big.height(); ++y) {
        for (int x = 0; x < big.width(); ++x) {
            if (big.at(x, y) != small.at(x / n, y / n))
                return "differs at " + std::to_string(x) + "," + std::to_string(y);
        }
    }
    return "";
}

// The dock and its Main Options dialog, at scale 1 on 640 x 480 and at scale 2 on 1280 x 960.
struct Pictures {
    win16::Bitmap dock;
    win16::Bitmap dialog;
};

Pictures DockAndDialog(int scale) {
    DockSetup setup;
    setup.width = 640 * scale;
    setup.height = 480 * scale;
    setup.scale = scale;
    setup.ini = "[Main Options]\nPosition=Right\nClockActive=Yes\n";
    DockRun dock(setup);
    Pictures p;
    p.dock = dock.DockImage();
    dock.run().click(scale * (603 + 19), scale * 20, 3);
    auto dialog = dock.run().findSurface(kMainOptions);
    if (dialog) p.dialog = *dock.run().surfaceImage(*dialog);
    return p;
}

TEST(Scale, EveryPixelOfTheDockAndADialogIsASquareAtScaleTwo) {
    Pictures one = DockAndDialog(1);
    Pictures two = DockAndDialog(2);
    ASSERT_GT(one.dialog.width(), 0) << "Main Options opened at scale 1";
    EXPECT_EQ(Magnified(one.dock, two.dock, 2), "");
    EXPECT_EQ(Magnified(one.dialog, two.dialog, 2), "");
}

TEST(Scale, TheProgramSeesTheScreenHalvedAndThePlacementDoubled) {
    DockSetup setup;
    setup.width = 1280;
    setup.height = 960;
    setup.scale = 2;
    DockRun dock(setup);
    EXPECT_EQ(DockOptions.ScreenWidth, 640);
    EXPECT_EQ(DockOptions.ScreenHeight, 480);
    EXPECT_EQ(Text(DockFrame(dock)), Text(win16::Rect::fromSize(1204, 0, 80, 964)));
}

}  // namespace
}  // namespace dock_test
