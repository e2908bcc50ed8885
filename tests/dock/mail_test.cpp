// The mail checker: the size of the mail box at each tick of timer 1, the mail slot's icon,
// the beep, and the timer's period on the virtual clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dock_run.h"
#include "pictures.h"

namespace dock_test {
namespace {

constexpr win16::Millis kMinute = 60000;

// `more` continues the [Main Options] section, so it holds bare key lines, each ending in a
// newline.
std::string MailIni(const std::string& more) {
    return "[Main Options]\nPosition=Top\nMailActive=Yes\nMailPath=C:\\mail.box\n" + more;
}

class MailTest : public testing::Test {
  protected:
    // Starts the dock and notes what later checks compare against. The ASSERT inside ends only
    // this helper, not the test that called it.
    void Start(const std::string& more, int freq = 10) {
        DockSetup setup;
        setup.ini = MailIni(more + "MailFreq=" + std::to_string(freq) + "\n");
        period_ = (freq ? freq : 1) * kMinute;  // a stored 0 is the shortest period, a minute
        dock_ = std::make_unique<DockRun>(setup);
        // The handles are fetched on the dock's own thread, to be compared with the one the slot
        // holds.
        dock_->OnLoop([this] {
            mailIcon_ = LoadIcon(hAppInst, "MAILICON");
            noMailIcon_ = LoadIcon(hAppInst, "NOMAILICON");
        });
        ASSERT_EQ(Slot[1].SlotType, SLOT_MAIL);
        iniBefore_ = dock_->IniText();
    }

    // Replaces the box with exactly `size` bytes, so a smaller size shrinks it. The temporary
    // stream closes at the end of the statement, so the bytes are in the file before the clock
    // moves.
    void WriteBox(std::size_t size) {
        std::ofstream(dock_->dir()->path() / "mail.box", std::ios::binary | std::ios::trunc)
            << std::string(size, 'm');
    }

    // Moves the clock to the next multiple of the period since the window's creation.
    void Tick() {
        // At 250000 ms with a period of 600000 this advances 350000. On an exact multiple it
        // advances a whole period, so calling it again reaches the next tick.
        win16::Millis now = dock_->run().now();
        dock_->run().advanceClock(period_ - now % period_);
    }

    int Beeps() const { return dock_->run().pointer().beeps; }

    // Checks both the stored handle and the painted slot, since either could change without the
    // other.
    void ExpectMailSlotShows(HICON icon) {
        EXPECT_EQ(Slot[1].IconHandle, icon);
        EXPECT_EQ(SlotDifference(dock_->DockImage(), 1), "");
    }

    std::unique_ptr<DockRun> dock_;
    win16::Millis period_ = 0;
    HICON mailIcon_ = nullptr;
    HICON noMailIcon_ = nullptr;
    std::string iniBefore_;
};

// No size is stored in the profile, so the count starts at 0 and the first 120 bytes are growth.
TEST_F(MailTest, AGrowingMailBoxShowsTheMailIconWithABeep) {
    Start("");
    WriteBox(120);
    Tick();
    EXPECT_EQ(DockOptions.MailBoxSize, 120u);
    ExpectMailSlotShows(mailIcon_);
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(dock_->IniText(), iniBefore_) << "the tick does not save";

    WriteBox(130);  // grows again while the mail icon shows: signalled again
    Tick();
    EXPECT_EQ(DockOptions.MailBoxSize, 130u);
    EXPECT_EQ(Beeps(), 2);
}

TEST_F(MailTest, TheSameSizeChangesNothing) {
    Start("MailBoxSize=200\n");
    WriteBox(200);
    // Cleared just before the tick, so the area read afterwards counts only what the tick painted.
    dock_->run().resetPresented();
    Tick();
    EXPECT_EQ(DockOptions.MailBoxSize, 200u);
    ExpectMailSlotShows(noMailIcon_);
    EXPECT_EQ(Beeps(), 0);
    EXPECT_EQ(dock_->run().presented().area, 0);
}

TEST_F(MailTest, AShrinkingMailBoxLowersTheSizeSilentlyAndGrowthPastItSignals) {
    Start("MailBoxSize=500\n");
    WriteBox(300);
    Tick();
    EXPECT_EQ(DockOptions.MailBoxSize, 300u);
    ExpectMailSlotShows(noMailIcon_);
    EXPECT_EQ(Beeps(), 0);
    // 301 is below the stored 500 but above the 300 taken over at the last tick, so it counts as
    // growth.
    WriteBox(301);
    Tick();
    ExpectMailSlotShows(mailIcon_);
    EXPECT_EQ(Beeps(), 1);
}

// The one beep comes from the growth to 50; the drop to 10 lowers the size but does not take the
// signal back.
TEST_F(MailTest, AShrinkingMailBoxLeavesTheMailIcon) {
    Start("");
    WriteBox(50);
    Tick();
    WriteBox(10);
    Tick();
    EXPECT_EQ(DockOptions.MailBoxSize, 10u);
    ExpectMailSlotShows(mailIcon_);
    EXPECT_EQ(Beeps(), 1);
}

TEST_F(MailTest, WithTheSoundOffTheIconChangesWithoutABeep) {
    Start("MailSound=No\n");
    WriteBox(10);
    Tick();
    ExpectMailSlotShows(mailIcon_);
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(MailTest, AMissingMailBoxChangesNothing) {
    Start("MailBoxSize=500\n");
    Tick();
    EXPECT_EQ(DockOptions.MailBoxSize, 500u) << "no size to compare is no shrinkage";
    ExpectMailSlotShows(noMailIcon_);
    WriteBox(600);  // the timer still runs
    Tick();
    ExpectMailSlotShows(mailIcon_);
}

TEST_F(MailTest, ADoubleClickShowsNoMailUntilTheBoxGrowsAgain) {
    Start("");
    WriteBox(40);
    Tick();
    ExpectMailSlotShows(mailIcon_);
    // Slots are 38 pixels apart along the top edge, so x = 58 falls inside slot 1.
    dock_->run().doubleClick(38 + 20, 20);
    ExpectMailSlotShows(noMailIcon_);
    // The size is still 40 on both sides, so this tick finds no growth and the icon stays cleared.
    Tick();
    ExpectMailSlotShows(noMailIcon_);
    EXPECT_EQ(Beeps(), 1);
    WriteBox(41);
    Tick();
    ExpectMailSlotShows(mailIcon_);
}

TEST_F(MailTest, OtherTimerIdsAreIgnored) {
    Start("");
    WriteBox(40);
    // Starts at -1 so that the 0 checked below must come from the window's answer.
    LRESULT result = -1;
    dock_->OnLoop([&] { result = SendMessage(hwndDock, WM_TIMER, 2, 0); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(DockOptions.MailBoxSize, 0u);
    ExpectMailSlotShows(noMailIcon_);
}

// The mail options' OK restarts timer 1 even when the mail slot was off at the start.
TEST(MailChecker, ATickWithoutAMailSlotStopsTheTimer) {
    DockSetup setup;
    setup.ini = "[Main Options]\nPosition=Top\nMailActive=No\nMailPath=C:\\mail.box\n";
    DockRun dock(setup);
    dock.OnLoop([] { SetTimer(hwndDock, 1, 60000, nullptr); });
    std::filesystem::path box = dock.dir()->path() / "mail.box";
    std::ofstream(box, std::ios::binary) << "mail";
    dock.run().advanceClock(kMinute);
    EXPECT_EQ(DockOptions.MailBoxSize, 4u) << "the new size stays stored";
    EXPECT_EQ(dock.run().pointer().beeps, 0);
    std::ofstream(box, std::ios::binary | std::ios::app) << "more mail";
    // Three more periods pass with the box grown from 4 to 13 bytes; a running timer would have
    // stored 13.
    dock.run().advanceClock(3 * kMinute);
    EXPECT_EQ(DockOptions.MailBoxSize, 4u) << "no more checks";
}

class MailPeriodTest : public MailTest, public testing::WithParamInterface<int> {};

TEST_P(MailPeriodTest, ChecksOncePerPeriod) {
    Start("", GetParam());
    WriteBox(1);
    win16::Millis now = dock_->run().now();
    // `now` is taken off because the first tick is counted from clock zero: with a 10 minute
    // period this stops at 599999 ms, and one more millisecond brings the check. It needs `now` to
    // be below the period.
    dock_->run().advanceClock(period_ - 1 - now);
    EXPECT_EQ(DockOptions.MailBoxSize, 0u) << "not yet";
    dock_->run().advanceClock(1);
    EXPECT_EQ(DockOptions.MailBoxSize, 1u);
    WriteBox(2);
    // The clock stands exactly on a tick here, so nothing is subtracted for the time already
    // passed.
    dock_->run().advanceClock(period_ - 1);
    EXPECT_EQ(DockOptions.MailBoxSize, 1u) << "not yet";
    dock_->run().advanceClock(1);
    EXPECT_EQ(DockOptions.MailBoxSize, 2u);
}

// The 0 covers the stored value that has to behave like 1.
INSTANTIATE_TEST_SUITE_P(MailChecker, MailPeriodTest, testing::Values(10, 1, 120, 0));

}  // namespace
}  // namespace dock_test
