// Double clicks on the slots that act without a dialog: Exit Windows with and without the
// question, the session refusing or accepting the end, and the slots that do nothing.
#include <gtest/gtest.h>

#include <string>

#include "dock_run.h"
#include "launch_record.h"

namespace dock_test {
namespace {

using namespace std::chrono_literals;

// Slot 1 Exit Windows, slot 2 the clock, slot 3 an application, slot 4 empty.
std::string ClickIni(bool confirm) {
    return std::string("[Main Options]\nPosition=Top\nWinExitActive=Yes\nClockActive=Yes\n") +
           "WinExitConfirm=" + (confirm ? "Yes" : "No") +
           "\n[Slot 1]\nAppName=" + RecordLaunchDos() + "\nStartState=2\n";
}

bool BoxShown(DockRun& dock) {
    for (const win16::SurfaceInfo& info : dock.run().surfaces()) {
        if (info.title == "Pellamor" && info.visible) return true;
    }
    return false;
}

struct ExitCase {
    const char* name;
    bool confirm;
    unsigned answer;  // the key that answers the question, 0 when none is asked
    bool accepted;    // what the session says
    bool saved;
    bool ended;
};

class ExitWindowsTest : public testing::TestWithParam<ExitCase> {};

TEST_P(ExitWindowsTest, AsksEndsAndSavesAsTheTableSays) {
    const ExitCase& c = GetParam();
    DockSetup setup;
    setup.ini = ClickIni(c.confirm);
    setup.exitAccepted = c.accepted;
    DockRun dock(setup);
    ASSERT_EQ(Slot[1].SlotType, SLOT_WINEXIT);
    std::string before = dock.IniText();
    dock.run().doubleClick(38 + 20, 20);
    EXPECT_EQ(BoxShown(dock), c.answer != 0) << "the question";
    if (c.answer) dock.run().key(c.answer);
    EXPECT_EQ(dock.run().finished(), c.ended);
    if (c.ended) {
        EXPECT_EQ(dock.Join(), 0);
    }
    EXPECT_EQ(dock.IniText() != before, c.saved);
    if (c.saved) {
        IniSections saved = dock.Ini();
        ASSERT_TRUE(saved.count("Main Options"));
        EXPECT_EQ(saved.at("Main Options").size(), 12u) << "a whole save";
    }
}

INSTANTIATE_TEST_SUITE_P(
    DoubleClick, ExitWindowsTest,
    testing::Values(ExitCase{"CancelledNothingHappens", true, VK_ESCAPE, true, false, false},
                    ExitCase{"ConfirmedAndRefusedSaves", true, VK_RETURN, false, true, false},
                    ExitCase{"ConfirmedAndAcceptedEnds", true, VK_RETURN, true, true, true},
                    ExitCase{"UnconfirmedAndRefusedSaves", false, 0, false, true, false},
                    ExitCase{"UnconfirmedAndAcceptedEnds", false, 0, true, true, true}),
    [](const testing::TestParamInfo<ExitCase>& info) { return info.param.name; });

TEST(DoubleClick, TheClockAndAnEmptySlotDoNothing) {
    LaunchRecorder recorder;
    DockSetup setup;
    setup.ini = ClickIni(true);
    DockRun dock(setup);
    ASSERT_EQ(Slot[2].SlotType, SLOT_CLOCK);
    ASSERT_EQ(Slot[4].SlotType, SLOT_EMPTY);
    std::string before = dock.IniText();
    std::size_t surfaces = dock.run().surfaces().size();
    for (int slot : {2, 4}) {
        dock.run().advanceClock(1000);
        dock.run().doubleClick(38 * slot + 20, 20);
    }
    EXPECT_EQ(dock.run().surfaces().size(), surfaces) << "no box, no dialog";
    EXPECT_EQ(dock.IniText(), before);
    EXPECT_EQ(Slot[2].SlotType, SLOT_CLOCK);
    EXPECT_EQ(Slot[4].SlotType, SLOT_EMPTY);
    EXPECT_FALSE(recorder.Wait(300ms));
}

TEST(DoubleClick, AnApplicationSlotStartsItsProgramWithItsOwnParameters) {
    LaunchRecorder recorder;
    DockSetup setup;
    setup.ini = ClickIni(true) + "CmdLine=one two\n";
    DockRun dock(setup);
    dock.run().doubleClick(38 * 3 + 20, 20);
    std::optional<LaunchRecord> record = recorder.Wait();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->args(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(Slot[3].SlotType, SLOT_APPLICATION) << "the clicks before it left the slot";
}

// A top dock moved to the left edge of a screen taller than wide: the band shows squares
// past the 13 slots.
TEST(DoubleClick, PastTheLastSlotTouchesNothing) {
    DockRun dock(TopOfAPortraitScreen());
    MoveDockTo(dock, DOCK_LEFT);
    ASSERT_EQ(DockOptions.DockSize, 13);
    std::string before = dock.IniText();
    dock.run().doubleClick(20, 14 * 38 + 20);
    EXPECT_EQ(dock.IniText(), before);
    EXPECT_FALSE(dock.run().finished());
}

}  // namespace
}  // namespace dock_test
