// Super+1 to Super+9: the dock takes the nine combinations, and each starts its application
// slot, counted along the dock past the built-in and empty slots, as a double click would.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dock_run.h"
#include "launch_record.h"

namespace dock_test {
namespace {

using namespace std::chrono_literals;
using Combination = std::pair<unsigned, unsigned>;

// Slot 1 Exit Windows, 2 the clock, then the first application in slot 3, an empty slot 4,
// the second application in slot 5 (the file numbers the slots after the built-in ones);
// each application tells which it is by its parameter.
std::string KeysIni() {
    std::string ini = "[Main Options]\nPosition=Top\nWinExitActive=Yes\nClockActive=Yes\n";
    for (auto [slot, name] : {std::pair{1, "first"}, std::pair{3, "second"}})
        ini += "[Slot " + std::to_string(slot) + "]\nAppName=" + RecordLaunchDos() +
               "\nCmdLine=" + name + "\nStartState=2\n";
    return ini;
}

std::set<Combination> SuperDigits(std::vector<unsigned> except = {}) {
    std::set<Combination> all;
    for (unsigned digit = '1'; digit <= '9'; ++digit)
        if (std::find(except.begin(), except.end(), digit) == except.end())
            all.insert({MOD_WIN, digit});
    return all;
}

TEST(HotKeys, SuperAndADigitStartThatApplicationSlotCountedAlongTheDock) {
    LaunchRecorder recorder;
    DockSetup setup;
    setup.ini = KeysIni();
    DockRun dock(setup);
    ASSERT_EQ(Slot[2].SlotType, SLOT_CLOCK);
    ASSERT_EQ(Slot[3].SlotType, SLOT_APPLICATION);
    ASSERT_EQ(Slot[4].SlotType, SLOT_EMPTY);
    EXPECT_EQ(dock.run().backend().hotKeys(), SuperDigits()) << "the dock holds all nine";

    struct Case {
        unsigned digit;
        const char* started;  // nullptr: nothing
    };
    for (const Case& c : {Case{'2', "second"}, Case{'1', "first"}, Case{'3', nullptr}}) {
        SCOPED_TRACE(std::string("Super+") + char(c.digit));
        EXPECT_TRUE(dock.run().pressHotKey(MOD_WIN, c.digit));
        std::optional<LaunchRecord> record = recorder.Wait(c.started ? 10s : 300ms);
        if (!c.started) {
            EXPECT_FALSE(record) << "only two slots hold applications";
            continue;
        }
        ASSERT_TRUE(record);
        EXPECT_EQ(record->args(), std::vector<std::string>{c.started});
        EXPECT_EQ(record->showState, "1") << "started as a double click starts it";
    }
    dock.run().pressHotKey(MOD_WIN, '1', true);
    EXPECT_FALSE(recorder.Wait(300ms)) << "a combination held down starts it once";

    EXPECT_EQ(dock.CloseAndJoin(), 0);
    EXPECT_TRUE(dock.run().backend().hotKeys().empty()) << "the dock let them go";
}

TEST(HotKeys, ACombinationAnotherProgramHoldsIsSkippedWithOneLine) {
    LaunchRecorder recorder;
    DockSetup setup;
    setup.ini = KeysIni();
    setup.hotKeysElsewhere = {{MOD_WIN, '2'}};
    testing::internal::CaptureStderr();
    DockRun dock(setup);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(told, "pellamor: Super+2 is held by another program; it is no hot key here\n");
    EXPECT_EQ(dock.run().backend().hotKeys(), SuperDigits({'2'}));
    EXPECT_FALSE(dock.run().pressHotKey(MOD_WIN, '2')) << "its presses are the other's";
    EXPECT_FALSE(recorder.Wait(300ms));
    EXPECT_TRUE(dock.run().pressHotKey(MOD_WIN, '1'));
    std::optional<LaunchRecord> record = recorder.Wait();
    ASSERT_TRUE(record) << "the others work";
    EXPECT_EQ(record->args(), std::vector<std::string>{"first"});
    EXPECT_EQ(dock.CloseAndJoin(), 0);
}

// The dragged slot is marked empty while it floats: a key then would count past it.
TEST(HotKeys, NothingStartsWhileASlotIsDragged) {
    LaunchRecorder recorder;
    DockSetup setup;
    setup.ini = KeysIni();
    DockRun dock(setup);
    dock.run().press(3 * 38 + 20, 20);
    dock.run().move(3 * 38 + 30, 25);
    ASSERT_EQ(dock.Capture(), hwndDock) << "the drag is on";
    EXPECT_TRUE(dock.run().pressHotKey(MOD_WIN, '1'));
    EXPECT_FALSE(recorder.Wait(300ms));
    dock.run().release(3 * 38 + 20, 20);
    EXPECT_EQ(Slot[3].SlotType, SLOT_APPLICATION);
    EXPECT_TRUE(dock.run().pressHotKey(MOD_WIN, '1'));
    EXPECT_TRUE(recorder.Wait()) << "after the drag the key works";
    EXPECT_EQ(dock.CloseAndJoin(), 0);
}

}  // namespace
}  // namespace dock_test
