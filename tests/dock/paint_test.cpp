// What the dock shows: button faces, icons, the grey of empty slots, and what RePaintSlot
// invalidates.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "dock_run.h"
#include "handles.h"
#include "pictures.h"

namespace dock_test {
namespace {

DockSetup TopDock(const std::string& more = "") {
    DockSetup setup;
    setup.ini = "[Main Options]\nPosition=Top\n" + more;
    return setup;
}

const char kBareApplication[] =
    "[Slot 1]\nAppName=C:\\NOWHERE\\BARE.EXE\nIconFile=C:\\NOWHERE\\BARE.EXE\n";

// A program whose icon file shows no icon would look like an empty slot: it shows the
// Program Manager's program icon, and its stored icon file stays.
TEST(SlotPaint, AnApplicationSlotWithoutAnIconShowsTheFallbackIcon) {
    DockRun dock(TopDock(kBareApplication));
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
    EXPECT_STREQ(Slot[1].IconFile, "C:\\NOWHERE\\BARE.EXE");
    EXPECT_EQ(Slot[1].IconPos, 0);
    win16::Bitmap image = dock.DockImage();
    EXPECT_EQ(FaceDifference(image, 38, 0, false), "");
    std::optional<win16::Bitmap> icon = IconOver(fallback, kLightGrey);
    ASSERT_TRUE(icon);
    EXPECT_EQ(IconDifference(image, 41, 3, *icon), "");
    EXPECT_EQ(FaceDifference(image, 0, 0, false), "") << "slot 0's face around its icon";
    dock.OnLoop([] { EXPECT_EQ(WriteINIFile(Slot, DockOptions.DockSize), 1); });
    EXPECT_EQ(KeyMap(dock.Ini()["Slot 1"])["IconFile"], "C:\\NOWHERE\\BARE.EXE");
}

TEST(SlotPaint, AnIconHandleThatIsNoIconDrawsTheWholeFace) {
    DockRun dock(TopDock(kBareApplication));
    for (std::uintptr_t handle : {0, 1}) {
        dock.OnLoop([handle] {
            Slot[1].IconHandle = reinterpret_cast<HICON>(handle);
            RePaintSlot(1, TRUE);
        });
        EXPECT_EQ(FaceDifference(dock.DockImage(), 38, 0, true), "") << handle;
    }
}

TEST(SlotPaint, EmptySlotsShowThePlainBackground) {
    DockRun dock(TopDock());
    win16::Bitmap image = dock.DockImage();
    EXPECT_EQ(AreaDifference(image, 38, 0, 640 - 38, 38, kLightGrey), "");
}

TEST(SlotPaint, SlotTwoSitsAtSeventySixOnBothOrientations) {
    for (const char* position : {"Top", "Bottom", "Left", "Right"}) {
        SCOPED_TRACE(position);
        DockSetup setup;
        setup.ini = std::string("[Main Options]\nPosition=") + position +
                    "\nWinExitActive=Yes\nClockActive=Yes\n";
        DockRun dock(setup);
        ASSERT_EQ(Slot[2].SlotType, SLOT_CLOCK);
        bool row = position[0] == 'T' || position[0] == 'B';
        int left = row ? 76 : 0;
        int top = row ? 0 : 76;
        win16::Bitmap image = dock.DockImage();
        EXPECT_EQ(FaceDifference(image, left, top, false), "");
        std::optional<win16::Bitmap> icon = IconOver(Slot[2].IconHandle, kLightGrey);
        ASSERT_TRUE(icon) << "the clock slot holds an icon";
        EXPECT_EQ(IconDifference(image, left + 3, top + 3, *icon), "");
        EXPECT_EQ(AreaDifference(image, row ? 114 : 0, row ? 0 : 114, 38, 38, kLightGrey), "")
            << "slot 3 is empty";
    }
}

TEST(SlotPaint, DrawBitmapCopiesExactlyTheBitmap) {
    DockRun dock(TopDock());
    dock.OnLoop([] {
        HBITMAP face = LoadBitmap(hAppInst, "SlotButton");
        HDC hdc = GetDC(hwndDock);
        DrawBitmap(hdc, face, 101, 0);
        ReleaseDC(hwndDock, hdc);
        DeleteObject(face);
    });
    win16::Bitmap image = dock.DockImage();
    EXPECT_EQ(FaceDifference(image, 101, 0, true), "");
    EXPECT_EQ(AreaDifference(image, 100, 0, 1, 38, kLightGrey), "") << "left of it";
    EXPECT_EQ(AreaDifference(image, 139, 0, 1, 38, kLightGrey), "") << "right of it";
}

TEST(RePaintSlot, AnEmptiedSlotStaysUntilItsSquareIsErased) {
    DockRun dock(TopDock(kBareApplication));
    win16::Bitmap before = dock.DockImage();
    dock.OnLoop([] {
        Slot[1] = SLOT_ENTRY{};
        RePaintSlot(1, FALSE);
    });
    EXPECT_EQ(dock.DockImage(), before) << "nothing was drawn over it";
    dock.OnLoop([] { RePaintSlot(1, TRUE); });
    EXPECT_EQ(AreaDifference(dock.DockImage(), 38, 0, 38, 38, kLightGrey), "");
}

TEST(RePaintSlot, ANewIconIsDrawnOverTheOldPicture) {
    DockRun dock(TopDock(kBareApplication));
    dock.OnLoop([] {
        Slot[1].IconHandle = LoadIcon(hAppInst, "MAILICON");
        RePaintSlot(1, FALSE);
    });
    std::optional<win16::Bitmap> icon = IconOver(Slot[1].IconHandle, kLightGrey);
    ASSERT_TRUE(icon);
    win16::Bitmap image = dock.DockImage();
    EXPECT_EQ(FaceDifference(image, 38, 0, false), "");
    EXPECT_EQ(IconDifference(image, 41, 3, *icon), "");
}

// A top dock moved to the left edge of a screen taller than wide: 480 / 38 + 1 = 13 slots,
// but the band is 638 high, so the square of index 13 is on the screen.
TEST(RePaintSlot, IgnoresIndicesOutsideTheArray) {
    DockRun dock(TopOfAPortraitScreen());
    MoveDockTo(dock, DOCK_LEFT);
    ASSERT_EQ(DockOptions.DockSize, 13);
    dock.run().resetPresented();
    dock.OnLoop([] {
        RePaintSlot(-1, TRUE);
        RePaintSlot(13, TRUE);
        RePaintSlot(1000, TRUE);
    });
    EXPECT_EQ(dock.run().presented().count, 0);
    dock.OnLoop([] { RePaintSlot(12, TRUE); });
    EXPECT_GT(dock.run().presented().count, 0) << "a slot in range is repainted";
}

TEST(SlotPaint, ABandLongerThanTheArrayPaintsNothingPastTheLastSlot) {
    std::string ini = "ClockActive=Yes\n";
    for (int n = 1; n <= 11; ++n)
        ini += "[Slot " + std::to_string(n) + "]\nAppName=C:\\X" + std::to_string(n) + ".EXE\n";
    DockRun dock(TopOfAPortraitScreen(ini));
    MoveDockTo(dock, DOCK_LEFT);
    ASSERT_EQ(Slot[12].SlotType, SLOT_APPLICATION);
    win16::Bitmap image = dock.DockImage();
    EXPECT_EQ(FaceDifference(image, 0, 12 * 38, false), "") << "the last slot";
    EXPECT_EQ(AreaDifference(image, 0, 13 * 38, 38, 638 - 13 * 38, kLightGrey), "");
    dock.OnLoop([] { InvalidateRect(hwndDock, nullptr, TRUE); });
    EXPECT_EQ(AreaDifference(dock.DockImage(), 0, 13 * 38, 38, 638 - 13 * 38, kLightGrey), "");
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
