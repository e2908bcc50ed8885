// The slots' tooltips: the pointer resting half a second on a slot names what the slot holds.
// With PELLAMOR_DOCS_DIR set, a picture of a tip over the dock goes there as tooltip.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>

#include "dock_run.h"
#include "handles.h"
#include "launch_record.h"
#include "png_file.h"
#include "user/window.h"
#include "user/window_manager.h"

namespace dock_test {
namespace {

namespace fs = std::filesystem;

class TipsTest : public ::testing::Test {
  protected:
    virtual std::string Edge() const { return "Top"; }
    // Slot 1 Exit Windows, 2 the clock, 3 the mail checker, 4 a desktop entry, 5 a document
    // opened by a program, 6 a program, 7 empty, 8 the home folder (drive C:'s root).
    void SetUp() override {
        std::ofstream(dir_.path() / "editor.desktop")
            << "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=/bin/true %f\n";
        std::ofstream(dir_.path() / "notes.txt") << "notes\n";
        DockSetup setup;
        setup.ini = "[Main Options]\nPosition=" + Edge() +
                    "\nWinExitActive=Yes\nClockActive=Yes\n"
                    "MailActive=Yes\nMailPath=C:\\mbox\n"
                    "[Slot 1]\nAppName=" +
                    zDrive(dir_.path() / "editor.desktop") +
                    "\nStartState=2\n[Slot 2]\nAppName=" + RecordLaunchDos() + "\nCmdLine=\"" +
                    zDrive(dir_.path() / "notes.txt") +
                    "\"\nStartState=2\n[Slot 3]\nAppName=" + RecordLaunchDos() +
                    "\nCmdLine=-v\nStartState=2\n[Slot 5]\nAppName=C:\\\nStartState=2\n";
        dock_.emplace(setup);
    }
    // The tip after the pointer rested on slot i of a dock along the top; nothing when none
    // shows.
    std::optional<std::string> TipOf(int i) {
        dock_->run().move(1 + 38 * i + 19, 1 + 19);
        dock_->run().advanceClock(500);
        if (!ShownTip()) return std::nullopt;
        char text[256] = "";
        SendMessage(FindWindow(TOOLTIPS_CLASS, nullptr), WM_GETTEXT, sizeof text,
                    reinterpret_cast<LPARAM>(text));
        return std::string(text);
    }
    std::optional<win16::SurfaceInfo> ShownTip() {
        HWND tip = FindWindow(TOOLTIPS_CLASS, nullptr);
        for (const win16::SurfaceInfo& s : dock_->run().surfaces())
            if (s.id == win16::toValue(tip) && s.visible) return s;
        return std::nullopt;
    }

    TempDir dir_;
    std::optional<DockRun> dock_;
};

TEST_F(TipsTest, EachSlotIsNamedByWhatItHolds) {
    ASSERT_EQ(Slot[4].SlotType, SLOT_APPLICATION);
    EXPECT_EQ(TipOf(0), "Pellamor");
    EXPECT_EQ(TipOf(1), "Exit Windows");
    const std::optional<std::string> clock = TipOf(2);
    ASSERT_TRUE(clock);
    EXPECT_TRUE(
        std::regex_match(*clock, std::regex(R"(\d\d:\d\d  [A-Z][a-z]+ \d+ [A-Z][a-z]+ \d{4})")))
        << *clock;
    EXPECT_EQ(TipOf(3), "Mail Checker");
    EXPECT_EQ(TipOf(4), "Text Editor") << "a desktop entry by its Name";
    EXPECT_EQ(TipOf(5), "notes.txt") << "a document slot by its document";
    EXPECT_EQ(TipOf(6), "record_launch") << "a program by its file name";
    EXPECT_EQ(TipOf(7), std::nullopt) << "an empty slot has none";
    EXPECT_EQ(TipOf(8), "C:\\") << "a drive's root, which has no name of its own, by its path";
    if (const char* docs = std::getenv("PELLAMOR_DOCS_DIR")) {
        TipOf(4);
        std::string error;
        EXPECT_TRUE(
            win16::writePng(dock_->run().screen(), std::string(docs) + "/tooltip.png", error))
            << error;
    }
    EXPECT_EQ(dock_->CloseAndJoin(), 0);
}

TEST_F(TipsTest, TheTipsFollowTheDockToAnotherEdge) {
    dock_->OnLoop([] {
        DockOptions.Position = DOCK_LEFT;
        MoveDockToEdge();
    });
    dock_->run().move(1 + 19, 1 + 38 * 4 + 19);
    dock_->run().advanceClock(500);
    HWND tip = FindWindow(TOOLTIPS_CLASS, nullptr);
    char text[256] = "";
    SendMessage(tip, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::string(text), "Text Editor");
    EXPECT_EQ(dock_->CloseAndJoin(), 0);
}

class BottomTipsTest : public TipsTest {
  protected:
    std::string Edge() const override { return "Bottom"; }
};

// At the screen's foot there is no room below the pointer: the tip goes above the dock, where
// it covers neither the slot it names nor the next one.
// The hidden tip holds no pixels: they are made when it first shows, at its own size, not at
// the half screen that its default size would be.
TEST_F(TipsTest, TheTipsPixelsAreMadeWhenItShowsAtItsSize) {
    auto framebufferSize = [&] {
        win16::Size size;
        dock_->OnLoop([&] {
            HWND tip = FindWindow(TOOLTIPS_CLASS, nullptr);
            const win16::Window* w = dock_->run().platform().windows().find(win16::toValue(tip));
            if (w) size = {w->framebuffer.width(), w->framebuffer.height()};
        });
        return size;
    };
    EXPECT_EQ(framebufferSize(), (win16::Size{0, 0})) << "none while hidden";
    ASSERT_TRUE(TipOf(6));
    std::optional<win16::SurfaceInfo> tip = ShownTip();
    ASSERT_TRUE(tip);
    EXPECT_EQ(framebufferSize(), (win16::Size{tip->frame.width(), tip->frame.height()}));
    EXPECT_LT(tip->frame.width(), 320);
}

TEST_F(BottomTipsTest, ATipAtTheScreensFootStandsAboveTheDock) {
    RECT dock{};
    GetWindowRect(FindWindow("Pellamor v1.0", nullptr), &dock);
    ASSERT_EQ(dock.top, 480 - 38);
    dock_->run().move(1 + 38 * 4 + 19, dock.top + 1 + 30);  // low on the slot
    dock_->run().advanceClock(500);
    const std::optional<win16::SurfaceInfo> tip = ShownTip();
    ASSERT_TRUE(tip);
    EXPECT_LE(tip->frame.bottom, dock.top);
    EXPECT_GE(tip->frame.top, dock.top - 40) << "right above it, not far off";
    EXPECT_EQ(tip->frame.left, 1 + 38 * 4 + 19) << "at the pointer";
    EXPECT_EQ(dock_->CloseAndJoin(), 0);
}

// Along a side, a tip below the pointer would cover the next slots: it stands beside the dock,
// on the screen's side, level with the slot it names.
TEST_F(TipsTest, ATipOfASideDockStandsBesideItOnTheScreensSide) {
    for (short edge : {DOCK_LEFT, DOCK_RIGHT}) {
        SCOPED_TRACE(edge == DOCK_LEFT ? "left" : "right");
        dock_->OnLoop([edge] {
            DockOptions.Position = edge;
            MoveDockToEdge();
        });
        RECT dock{};
        GetWindowRect(FindWindow("Pellamor v1.0", nullptr), &dock);
        dock_->run().move((dock.left + dock.right) / 2, dock.top + 1 + 38 * 4 + 19);
        dock_->run().advanceClock(500);
        const std::optional<win16::SurfaceInfo> tip = ShownTip();
        ASSERT_TRUE(tip);
        if (edge == DOCK_LEFT) {
            EXPECT_EQ(tip->frame.left, dock.right + 2);
        } else {
            EXPECT_EQ(tip->frame.right, dock.left - 2);
        }
        const int slotTop = dock.top + 1 + 38 * 4;
        EXPECT_GE(tip->frame.top, slotTop) << "level with slot 4";
        EXPECT_LE(tip->frame.bottom, slotTop + 38);
        dock_->run().move(320, 240);  // off the dock: the tip goes
        dock_->run().advanceClock(100);
    }
    EXPECT_EQ(dock_->CloseAndJoin(), 0);
}

}  // namespace
}  // namespace dock_test
