// What the dock shows: button faces, icons, the grey of empty slots, and what RePaintSlot
// invalidates.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "dock_run.h"
#include "handles.h"
#include "pictures.h"

namespace dock_test {
namespace {

// `more` goes straight after the Position line, so plain keys in it still belong to [Main Options]
// until it opens a section of its own.
DockSetup TopDock(const std::string& more = "") {
    DockSetup setup;
    setup.ini = "[Main Options]\nPosition=Top\n" + more;
    return setup;
}

// An application slot of a program that is not there: it shows the bare face.
const char kBareApplication[] =
    "[Slot 1]\nAppName=C:\\NOWHERE\\BARE.EXE\nIconFile=C:\\NOWHERE\\BARE.EXE\n";

// A program that is there but whose icon file shows no icon would look like an empty slot: it
// shows the Program Manager's program icon, and its stored icon file stays.
TEST(SlotPaint, AnApplicationSlotWithoutAnIconShowsTheFallbackIcon) {
    auto dir = std::make_shared<TempDir>();
    WriteFileText(dir->path() / "BARE.SH", "#!/bin/sh\n");
    std::filesystem::permissions(dir->path() / "BARE.SH", std::filesystem::perms::owner_all);
    DockRun dock(TopDock("[Slot 1]\nAppName=C:\\BARE.SH\nIconFile=C:\\NOWHERE\\BARE.ICO\n"), dir);
    ASSERT_EQ(Slot[1].SlotType, SLOT_APPLICATION);
    HICON fallback = nullptr;
    dock.OnLoop([&] {
        char progman[TEXT_SIZE];
        GetWindowsDirectory(progman, sizeof progman);
        std::strcat(progman, "\\PROGMAN.EXE");
        fallback = ExtractIcon(hAppInst, progman, 1);
    });
    ASSERT_TRUE(IsIcon(fallback));
    EXPECT_EQ(Slot[1].IconHandle, fallback);
    EXPECT_STREQ(Slot[1].IconFile, "C:\\NOWHERE\\BARE.ICO");
    EXPECT_EQ(Slot[1].IconPos, 0);
    win16::Bitmap image = dock.DockImage();
    EXPECT_EQ(FaceDifference(image, 38, 0, false), "");
    std::optional<win16::Bitmap> icon = IconOver(fallback, kLightGrey);
    ASSERT_TRUE(icon);
    EXPECT_EQ(IconDifference(image, 41, 3, *icon), "");
    EXPECT_EQ(FaceDifference(image, 0, 0, false), "") << "slot 0's face around its icon";
    dock.OnLoop([] { EXPECT_EQ(WriteINIFile(Slot, DockOptions.DockSize), 1); });
    EXPECT_EQ(KeyMap(dock.Ini()["Slot 1"])["IconFile"], "C:\\NOWHERE\\BARE.ICO");
}

// A slot whose program is missing shows the bare button face from the start, whatever icon
// its icon file still has: a program that is not there, a script, a folder that is gone, a
// desktop entry whose program is gone, a working directory that is gone. What it names is
// kept in the file, and its icon comes back with the program.
TEST(SlotPaint, ASlotWhosePartIsMissingShowsTheBareFace) {
    auto dir = std::make_shared<TempDir>();
    std::filesystem::create_directories(dir->path() / "apps");
    WriteFileText(dir->path() / "apps" / "gone.desktop",
                  "[Desktop Entry]\nType=Application\nName=Gone\nExec=/nowhere/gone-program\n");
    WriteFileText(dir->path() / "apps" / "there.sh", "#!/bin/sh\n");
    for (const char* file : {"there.sh", "gone.desktop"})  // the entry one the user trusts
        std::filesystem::permissions(dir->path() / "apps" / file,
                                     std::filesystem::perms::owner_all);
    const char* kIcon =
        "\nStartState=2\nIconFile=C:\\PROGMAN.EXE\nIconPos=3\n";  // an icon that is there
    std::string ini;
    const char* names[] = {"Z:\\usr\\bin\\doesnotexist", "C:\\gone.sh", "C:\\gonedir\\",
                           "C:\\apps\\gone.desktop", "C:\\apps\\there.sh"};
    for (int n = 1; n <= 5; ++n) {
        ini += "[Slot " + std::to_string(n) + "]\nAppName=" + names[n - 1] + kIcon;
        if (n == 5) ini += "RunTimeDir=C:\\gonedir\n";
    }
    DockSetup setup = TopDock(ini);
    DockRun dock(setup, dir);
    win16::Bitmap image = dock.DockImage();
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(names[i - 1]);
        EXPECT_EQ(Slot[i].IconHandle, nullptr);
        EXPECT_EQ(FaceDifference(image, 38 * i, 0, true), "") << "the bare face";
    }
    std::filesystem::create_directory(dir->path() / "gonedir");
    dock.run().advanceClock(1000);
    dock.run().doubleClick(38 * 5 + 20, 20);  // starts there.sh, which is all there now
    EXPECT_TRUE(IsIcon(Slot[5].IconHandle)) << "its icon is back";
    EXPECT_EQ(SlotFaceDifference(dock.DockImage(), 38 * 5, 0, Slot[5].IconHandle), "");
    dock.OnLoop([] { EXPECT_EQ(WriteINIFile(Slot, DockOptions.DockSize), 1); });
    EXPECT_EQ(KeyMap(dock.Ini()["Slot 1"])["AppName"], names[0]);
    EXPECT_EQ(KeyMap(dock.Ini()["Slot 1"])["IconPos"], "3");
}

// Every slot's paint makes and frees a memory DC. A DC freed before the paints stays refused
// through all of them, also while a new DC, made as the next paint makes one, is live.
TEST(SlotPaint, AFreedDcStaysRefusedThroughTenThousandPaints) {
    DockRun dock(TopDock(kBareApplication));
    dock.OnLoop([] {
        HDC stale = CreateCompatibleDC(nullptr);
        ASSERT_NE(GetMapMode(stale), 0);
        DeleteDC(stale);
        for (int paint = 1; paint <= 10000; ++paint) {
            RePaintSlot(1, FALSE);
            UpdateWindow(hwndDock);
            HDC probe = CreateCompatibleDC(nullptr);
            ASSERT_NE(probe, stale) << "paint " << paint;
            ASSERT_EQ(GetMapMode(stale), 0) << "paint " << paint;
            DeleteDC(probe);
        }
    });
}

}  // namespace
}  // namespace dock_test
