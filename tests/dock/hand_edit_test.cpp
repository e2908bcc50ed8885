// pellamor.ini edited by hand while the dock runs: the dock reads the edit, shows it, and its
// later saves, the one at the end among them, keep it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "dock_run.h"

namespace dock_test {
namespace {

// As an editor saves: the new text beside the file, renamed over it.
void EditByHand(const std::filesystem::path& ini, const std::string& text) {
    const std::filesystem::path beside = ini.string() + "~";
    WriteFileText(beside, text);
    std::filesystem::rename(beside, ini);
}

const std::string kRightWithEdit =
    "[Main Options]\nPosition=Right\nClockActive=No\n[Slot 1]\nAppName=C:\\EDIT.EXE\n";
const std::string kBottomWithClock =
    "[Main Options]\nPosition=Bottom\nClockActive=Yes\n[Slot 1]\nAppName=C:\\EDIT.EXE\n";

DockSetup RightDock() {
    DockSetup setup;
    setup.ini = kRightWithEdit;
    return setup;
}

// The dock as it shows its options: the edge its window lies on, and what its slot 1 is.
void ExpectBottomWithClock(DockRun& dock) {
    std::optional<win16::SurfaceInfo> surface = dock.DockSurfaceInfo();
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->frame.top, 480 - 38) << "on the bottom edge";
    EXPECT_EQ(DockOptions.Position, DOCK_BOTTOM);
    EXPECT_EQ(Slot[1].SlotType, SLOT_CLOCK);
    EXPECT_EQ(Slot[2].SlotType, SLOT_APPLICATION) << "the program moved up one";
}

TEST(HandEdit, IsReadAndShownWhileTheDockRunsAndKeptByItsSaves) {
    DockRun dock(RightDock());
    EditByHand(dock.IniPath(), kBottomWithClock);
    dock.OnLoop([] {});  // the loop has woken for the change by the time it takes this
    ExpectBottomWithClock(dock);

    dock.OnLoop([] { WriteINIFile(Slot, DockOptions.DockSize); });
    IniSections saved = dock.Ini();
    EXPECT_EQ(KeyMap(saved["Main Options"])["Position"], "Bottom");
    EXPECT_EQ(KeyMap(saved["Main Options"])["ClockActive"], "Yes");
    EXPECT_EQ(KeyMap(saved["Slot 1"])["AppName"], "C:\\EDIT.EXE");
}

// The request to end comes right after the edit: the dock reads the edit before its last
// save.
TEST(HandEdit, IsKeptThroughARequestToEnd) {
    DockRun dock(RightDock());
    EditByHand(dock.IniPath(), kBottomWithClock);
    dock.run().terminate();
    EXPECT_EQ(dock.Join(), 0);
    IniSections saved = dock.Ini();
    EXPECT_EQ(KeyMap(saved["Main Options"])["Position"], "Bottom");
    EXPECT_EQ(KeyMap(saved["Main Options"])["ClockActive"], "Yes");
}

// The dock saves before it has read an edit (the edit lands while it works): the save keeps
// the edit, adds what the dock changed itself, and the dock reads the result.
TEST(HandEdit, ASaveBeforeTheDockReadTheEditKeepsItAndAddsTheDocksChange) {
    DockRun dock(RightDock());
    const std::filesystem::path ini = dock.IniPath();
    dock.OnLoop([&] {
        EditByHand(ini, kBottomWithClock);
        std::strcpy(Slot[1].CmdLine, "-n");
        WriteINIFile(Slot, DockOptions.DockSize);
    });
    IniSections saved = dock.Ini();
    EXPECT_EQ(KeyMap(saved["Main Options"])["Position"], "Bottom");
    EXPECT_EQ(KeyMap(saved["Main Options"])["ClockActive"], "Yes");
    EXPECT_EQ(KeyMap(saved["Slot 1"])["CmdLine"], "-n");
    ExpectBottomWithClock(dock);
    EXPECT_STREQ(Slot[2].CmdLine, "-n");
}

// A dialog holds the dock's options while it is open: the dock reads the edit once the
// dialog has ended and saved, and that save keeps the edit where the dialog changed nothing.
TEST(HandEdit, MadeWhileMainOptionsIsOpenIsReadAfterItsOkAndKept) {
    DockRun dock(RightDock());
    dock.run().click(640 - 38 + 19, 19, 3);  // slot 0 of the right dock
    ASSERT_NE(FindWindow("BorDlg", "Pellamor Main Options"), nullptr);
    EditByHand(dock.IniPath(), kBottomWithClock);
    dock.OnLoop([] {});
    EXPECT_EQ(DockOptions.Position, DOCK_RIGHT) << "not while the dialog is open";
    dock.run().key(VK_RETURN);  // OK, with the options as the dialog showed them
    EXPECT_EQ(FindWindow("BorDlg", "Pellamor Main Options"), nullptr);
    IniSections saved = dock.Ini();
    EXPECT_EQ(KeyMap(saved["Main Options"])["Position"], "Bottom");
    EXPECT_EQ(KeyMap(saved["Main Options"])["ClockActive"], "Yes");
    ExpectBottomWithClock(dock);
}

}  // namespace
}  // namespace dock_test
