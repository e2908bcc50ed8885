// Dragging slots with the left button: the release table, the floating slot and what each
// step sends to the display, the cursor, and everything that ends a drag early.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dock_run.h"
#include "handles.h"
#include "pictures.h"
#include "profile/profile_service.h"

namespace dock_test {
namespace {

// A top dock on 640 x 480 (17 slots): slot 0, Exit Windows (1), Mail (2), A (3), B (4), an
// empty slot (5), C (6), and empty slots up to 16.
const char kDragIni[] =
    "[Main Options]\nPosition=Top\nWinExitActive=Yes\nMailActive=Yes\nMailPath=C:\\none.box\n"
    "[Slot 1]\nAppName=C:\\A.EXE\nCmdLine=-a\nStartState=2\nWinX=1\nIconFile=C:\\A.EXE\n"
    "[Slot 2]\nAppName=C:\\B.EXE\nCmdLine=-b\nStartState=3\nWinX=-4\n"
    "[Slot 4]\nAppName=C:\\C.EXE\n";

struct Point {
    int x;  // client coordinates of the dock
    int y;
};

Point Centre(int slot) {
    return {38 * slot + 19, 19};
}

constexpr Point kOffDock{200, 100};  // more than 57 pixels below a top dock

class DragTest : public testing::Test {
  protected:
    DragTest() : dock_(DragSetup()) {
        // A picture on A, so that the floating slot shows an icon.
        dock_.OnLoop([] {
            Slot[3].IconHandle = LoadIcon(hAppInst, "CLOCKICON");
            RePaintSlot(3, FALSE);
        });
        dock_.OnLoop([this] {
            arrow_ = LoadCursor(nullptr, IDC_ARROW);
            remove_ = LoadCursor(hAppInst, "RemoveSlot");
        });
        countBefore_ = dock_.CursorCount();
        iniBefore_ = dock_.IniText();
        namesBefore_ = AppNames();
        commitsBefore_ = Commits();
    }

    static DockSetup DragSetup() {
        DockSetup setup;
        setup.ini = kDragIni;
        return setup;
    }

    // The client area starts one pixel in from the window's corner at (0, 0).
    void Press(Point p) { Gesture().press(p.x + 1, p.y + 1); }
    void Move(Point p) { dock_.run().move(p.x + 1, p.y + 1); }
    void Release(Point p) { dock_.run().release(p.x + 1, p.y + 1); }
    // Each gesture starts well after the last, so no two clicks make a double click.
    win16::HeadlessRun& Gesture() {
        dock_.run().advanceClock(1000);
        return dock_.run();
    }

    void Drag(Point from, const std::vector<Point>& path, Point to) {
        Press(from);
        for (Point p : path) Move(p);
        Move(to);
        Release(to);
    }

    std::map<int, std::string> AppNames() const {
        std::map<int, std::string> names;
        for (int i = 3; i < DockOptions.DockSize; ++i) {
            if (Slot[i].SlotType == SLOT_APPLICATION) names[i] = Slot[i].AppName;
        }
        return names;
    }

    // The profile commits so far: each is one durable write of the file.
    std::size_t Commits() {
        std::size_t n = 0;
        dock_.OnLoop([&] { n = dock_.run().platform().profiles().commitCount(); });
        return n;
    }

    // The application slots as the file on disk holds them: section n is slot n + 2.
    std::map<int, std::string> SavedAppNames() const {
        std::map<int, std::string> names;
        for (const auto& [section, keys] : dock_.Ini()) {
            if (section.rfind("Slot ", 0) != 0) continue;
            std::map<std::string, std::string> k = KeyMap(keys);
            if (!k["AppName"].empty()) names[std::stoi(section.substr(5)) + 2] = k["AppName"];
        }
        return names;
    }

    // What every drag leaves behind: the cursor and the capture as before, the dock painted
    // from the array, and the file as the array: a drag that changed nothing wrote nothing.
    void ExpectIdleAgain() {
        EXPECT_EQ(dock_.CursorCount(), countBefore_);
        EXPECT_EQ(dock_.Capture(), nullptr);
        EXPECT_EQ(DockDifference(dock_.DockImage()), "");
        EXPECT_EQ(SavedAppNames(), AppNames()) << "what the dock shows is on disk";
        if (AppNames() == namesBefore_) {
            EXPECT_EQ(dock_.IniText(), iniBefore_) << "a drag that changes nothing writes nothing";
        }
    }

    DockRun dock_;
    int countBefore_ = 0;
    std::string iniBefore_;
    std::map<int, std::string> namesBefore_;
    std::size_t commitsBefore_ = 0;
    HCURSOR arrow_ = nullptr;
    HCURSOR remove_ = nullptr;
};

// --- The release table -------------------------------------------------------------------

struct ReleaseCase {
    const char* name;
    std::vector<Point> path;  // moves between the press on A (slot 3) and the release point
    Point release;
    std::map<int, std::string> expected;  // application slots after the release
};

const std::string A = "C:\\A.EXE", B = "C:\\B.EXE", C = "C:\\C.EXE";

class ReleaseTest : public DragTest, public testing::WithParamInterface<ReleaseCase> {};

// A release that moves, exchanges or removes a slot saves at once, in one write.
TEST_P(ReleaseTest, PutsTheSlotWhereTheTableSays) {
    const ReleaseCase& c = GetParam();
    Drag(Centre(3), c.path, c.release);
    EXPECT_EQ(AppNames(), c.expected);
    ExpectIdleAgain();
    EXPECT_EQ(Commits(), commitsBefore_ + (c.expected == namesBefore_ ? 0 : 1));
}

INSTANTIATE_TEST_SUITE_P(
    Drag, ReleaseTest,
    testing::Values(
        ReleaseCase{"OntoAnEmptySlot", {}, Centre(5), {{4, B}, {5, A}, {6, C}}},
        ReleaseCase{"OntoTheLastSlot", {Centre(10)}, {630, 10}, {{4, B}, {6, C}, {16, A}}},
        ReleaseCase{"OntoAnApplicationSlot", {}, Centre(4), {{3, B}, {4, A}, {6, C}}},
        ReleaseCase{"OntoSlotZero", {}, Centre(0), {{3, A}, {4, B}, {6, C}}},
        ReleaseCase{"OntoExitWindows", {}, Centre(1), {{3, A}, {4, B}, {6, C}}},
        ReleaseCase{"OntoTheMailSlot", {}, Centre(2), {{3, A}, {4, B}, {6, C}}},
        ReleaseCase{"BackOntoItsOwnPlace", {Centre(5)}, Centre(3), {{3, A}, {4, B}, {6, C}}},
        ReleaseCase{"OffTheDock", {Centre(5)}, kOffDock, {{4, B}, {6, C}}},
        ReleaseCase{"HalfASlotBelowTheBandStaysOn", {}, {200, 57}, {{4, B}, {5, A}, {6, C}}},
        ReleaseCase{
            "OffTheDockAndBack", {kOffDock, {300, 120}}, Centre(5), {{4, B}, {5, A}, {6, C}}}),
    [](const testing::TestParamInfo<ReleaseCase>& info) { return info.param.name; });

TEST_F(DragTest, AnExchangeSwapsTheWholeRecords) {
    SLOT_ENTRY a = Slot[3], b = Slot[4];
    Drag(Centre(3), {}, Centre(4));
    EXPECT_EQ(std::string(Slot[4].CmdLine), "-a");
    EXPECT_EQ(Slot[4].WinX, 1);
    EXPECT_EQ(Slot[4].IconHandle, a.IconHandle);
    EXPECT_EQ(std::string(Slot[3].CmdLine), "-b");
    EXPECT_EQ(Slot[3].StartState, START_STORED);
    EXPECT_EQ(Slot[3].WinX, b.WinX);
    ExpectIdleAgain();
}

TEST_F(DragTest, TheVacatedSlotKeepsItsTextsAsAnEmptySlot) {
    Drag(Centre(3), {}, Centre(5));
    EXPECT_EQ(Slot[3].SlotType, SLOT_EMPTY);
    EXPECT_EQ(std::string(Slot[5].CmdLine), "-a");
    dock_.run().close(*dock_.DockSurface());
    dock_.Join();
    IniSections saved = dock_.Ini();
    EXPECT_FALSE(saved.count("Slot 1")) << "the vacated slot's section is removed";
    ASSERT_TRUE(saved.count("Slot 3"));
    EXPECT_EQ(KeyMap(saved.at("Slot 3")).at("AppName"), A);
}

TEST_F(DragTest, RemovalClearsTheWholeRecord) {
    Drag(Centre(3), {}, kOffDock);
    EXPECT_EQ(Slot[3].SlotType, SLOT_EMPTY);
    EXPECT_EQ(Slot[3].AppName[0], '\0');
    EXPECT_EQ(Slot[3].CmdLine[0], '\0');
    EXPECT_EQ(Slot[3].IconHandle, nullptr);
    ExpectIdleAgain();
}

// --- Clicks and presses that start no drag -------------------------------------------------

TEST_F(DragTest, AClickChangesNothingAndHidesTheCursorOnlyUntilTheRelease) {
    Press(Centre(3));
    EXPECT_EQ(dock_.CursorCount(), countBefore_ - 1);
    EXPECT_EQ(dock_.Capture(), hwndDock) << "the capture is taken at the press";
    dock_.run().resetPresented();
    Release(Centre(3));
    EXPECT_EQ(dock_.run().presented().area, 0) << "nothing is repainted";
    EXPECT_EQ(AppNames(), (std::map<int, std::string>{{3, A}, {4, B}, {6, C}}));
    ExpectIdleAgain();
}

TEST_F(DragTest, APressOnAnEmptyOrBuiltInSlotStartsNoDrag) {
    for (int slot : {0, 1, 2, 5}) {
        SCOPED_TRACE(slot);
        Press(Centre(slot));
        EXPECT_EQ(dock_.CursorCount(), countBefore_);
        EXPECT_EQ(dock_.Capture(), nullptr);
        dock_.run().resetPresented();
        Move(Centre(4));
        Move(kOffDock);
        Release(kOffDock);
        EXPECT_EQ(dock_.run().presented().area, 0);
        EXPECT_EQ(AppNames(), (std::map<int, std::string>{{3, A}, {4, B}, {6, C}}));
        ExpectIdleAgain();
    }
}

// --- The floating slot -------------------------------------------------------------------------

// The floating square of a cursor point, in client coordinates: the drag draws through the
// window's context with client numbers, one pixel up and left of the centred square.
win16::Rect FloatingSquare(Point p) {
    return win16::Rect::fromSize(p.x - 20, p.y - 20, 38, 38);
}

// Every pixel that differs between two images lies in one of the two squares.
std::string ChangedOutside(const win16::Bitmap& before, const win16::Bitmap& after,
                           const win16::Rect& a, const win16::Rect& b) {
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (before.at(x, y) == after.at(x, y)) continue;
            win16::Point client{x - 1, y - 1};
            if (a.contains(client) || b.contains(client)) continue;
            return "client pixel (" + std::to_string(client.x) + ", " + std::to_string(client.y) +
                   ") changed";
        }
    }
    return "";
}

// Each presented rectangle (surface pixels) lies in one of the two squares.
std::string PresentedOutside(const win16::PresentStats& stats, const win16::Rect& a,
                             const win16::Rect& b) {
    auto within = [](const win16::Rect& r, const win16::Rect& square) {
        win16::Rect s = square.offset(1, 1);
        return r.left >= s.left && r.top >= s.top && r.right <= s.right && r.bottom <= s.bottom;
    };
    for (const auto& [surface, r] : stats.rects) {
        if (!within(r, a) && !within(r, b)) {
            return "presented " + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                   std::to_string(r.width()) + "x" + std::to_string(r.height());
        }
    }
    return "";
}

TEST_F(DragTest, TheFirstMoveEmptiesTheOriginAndFloatsTheSlotAtThePress) {
    Press(Centre(3));
    Move({Centre(3).x + 6, 19});
    win16::Bitmap image = dock_.DockImage();
    win16::Rect square = FloatingSquare(Centre(3));
    EXPECT_EQ(SlotFaceDifference(image, square.left, square.top, Slot[3].IconHandle), "");
    EXPECT_EQ(AreaDifference(image, 38 * 4 - 1, 0, 1, 38, kLightGrey), "")
        << "the origin's last column shows the background beside the floating slot";
    EXPECT_EQ(AreaDifference(image, 38 * 3, 37, 38, 1, kLightGrey), "") << "and its last row";
    Release(Centre(3));
    ExpectIdleAgain();
}

TEST_F(DragTest, EachStepChangesOnlyTheTwoSquaresAndShowsTheSlotAtTheNewPlace) {
    Press(Centre(3));
    Move(Centre(3));
    Point from = Centre(3);
    HICON icon = Slot[3].IconHandle;
    // Small steps whose squares overlap, a jump, and steps up and down inside the band.
    for (Point to : std::vector<Point>{{127, 19}, {131, 22}, {300, 19}, {296, 5}, {420, 30}}) {
        SCOPED_TRACE(std::to_string(to.x) + "," + std::to_string(to.y));
        win16::Bitmap before = dock_.DockImage();
        dock_.run().resetPresented();
        Move(to);
        win16::Bitmap after = dock_.DockImage();
        win16::Rect oldSquare = FloatingSquare(from), newSquare = FloatingSquare(to);
        EXPECT_EQ(SlotFaceDifference(after, newSquare.left, newSquare.top, icon), "");
        EXPECT_EQ(ChangedOutside(before, after, oldSquare, newSquare), "");
        win16::PresentStats stats = dock_.run().presented();
        EXPECT_EQ(PresentedOutside(stats, oldSquare, newSquare), "");
        EXPECT_LE(stats.area, 2 * 38 * 38);
        from = to;
    }
    Release(from);
    ExpectIdleAgain();
}

TEST_F(DragTest, OffTheDockTheSlotRestsAndTheRemoveCursorShows) {
    Press(Centre(3));
    Move(Centre(4));
    EXPECT_EQ(dock_.CursorCount(), countBefore_ - 1);

    Move(kOffDock);  // leaving: one more step, clipped away below the band
    EXPECT_EQ(dock_.CursorCount(), countBefore_) << "the remove cursor is visible";
    EXPECT_TRUE(ShowsCursor(dock_.run().pointer(), remove_));
    EXPECT_EQ(DockDifference(dock_.DockImage()), "") << "the old square got its background back";

    win16::Bitmap resting = dock_.DockImage();
    dock_.run().resetPresented();
    Move({300, 200});
    Move({20, 300});
    EXPECT_EQ(dock_.run().presented().area, 0) << "moves off the dock draw nothing";
    EXPECT_EQ(dock_.DockImage(), resting);

    Move(Centre(8));  // back: hidden arrow, and a step to the cursor
    EXPECT_EQ(dock_.CursorCount(), countBefore_ - 1);
    EXPECT_TRUE(ShowsCursor(dock_.run().pointer(), arrow_));
    win16::Rect square = FloatingSquare(Centre(8));
    EXPECT_EQ(SlotFaceDifference(dock_.DockImage(), square.left, square.top, Slot[3].IconHandle),
              "");
    Release(Centre(8));
    EXPECT_EQ(AppNames(), (std::map<int, std::string>{{4, B}, {6, C}, {8, A}}));
    ExpectIdleAgain();
}

TEST_F(DragTest, ARemovalLeavesTheCursorVisibleAndTheNextDragHidesItAgain) {
    Drag(Centre(3), {}, kOffDock);
    EXPECT_EQ(dock_.CursorCount(), countBefore_);
    Press(Centre(4));
    EXPECT_EQ(dock_.CursorCount(), countBefore_ - 1);
    Release(Centre(4));
    ExpectIdleAgain();
}

// --- What ends a drag early ------------------------------------------------------------------

TEST_F(DragTest, ALostCapturePutsTheSlotBack) {
    for (Point last : {Centre(6), kOffDock}) {
        SCOPED_TRACE(last.y);
        Press(Centre(3));
        Move(Centre(5));
        Move(last);
        win16::Event lost;
        lost.kind = win16::EventKind::CaptureLost;
        lost.surface = *dock_.DockSurface();
        dock_.run().inject(lost);
        dock_.run().waitIdle();
        EXPECT_EQ(Slot[3].SlotType, SLOT_APPLICATION);
        EXPECT_TRUE(ShowsCursor(dock_.run().pointer(), arrow_));
        ExpectIdleAgain();
        Release(Centre(5));  // the release that comes later does nothing
        EXPECT_EQ(AppNames(), (std::map<int, std::string>{{3, A}, {4, B}, {6, C}}));
    }
}

TEST_F(DragTest, ARightClickDuringADragLeavesItRunning) {
    Press(Centre(3));
    Move(Centre(4));
    dock_.run().click(Centre(4).x + 1, Centre(4).y + 1, 3);
    EXPECT_EQ(dock_.Capture(), hwndDock);
    Move(Centre(5));
    Release(Centre(5));
    EXPECT_EQ(AppNames(), (std::map<int, std::string>{{4, B}, {5, A}, {6, C}}));
    ExpectIdleAgain();
}

TEST_F(DragTest, ClosingDuringADragSavesTheSlotInItsPlace) {
    Press(Centre(3));
    Move(Centre(5));
    dock_.run().close(*dock_.DockSurface());
    EXPECT_EQ(dock_.Join(), 0);
    IniSections saved = dock_.Ini();
    ASSERT_TRUE(saved.count("Slot 1"));
    EXPECT_EQ(KeyMap(saved.at("Slot 1")).at("AppName"), A);
    EXPECT_EQ(dock_.CursorCount(), countBefore_);
}

TEST_F(DragTest, ASessionEndDuringADragSavesTheSlotInItsPlace) {
    Press(Centre(3));
    Move(kOffDock);
    dock_.OnLoop([] { SendMessage(hwndDock, WM_ENDSESSION, TRUE, 0); });
    IniSections saved = dock_.Ini();
    ASSERT_TRUE(saved.count("Slot 1"));
    EXPECT_EQ(KeyMap(saved.at("Slot 1")).at("AppName"), A);
    EXPECT_EQ(Slot[3].SlotType, SLOT_APPLICATION);
    EXPECT_EQ(dock_.CursorCount(), countBefore_);
    EXPECT_EQ(dock_.Capture(), nullptr);
}

TEST_F(DragTest, AFileDroppedDuringADragNeverFillsTheDraggedSlot) {
    Press(Centre(3));
    Move(Centre(5));
    // On the origin, which the drag marks empty; A's program does not exist, so the drop
    // on A starts nothing.
    dock_.run().drop(Centre(3).x + 1, Centre(3).y + 1,
                     {(dock_.dir()->path() / "NEW.EXE").string()});
    EXPECT_EQ(std::string(Slot[3].AppName), A);
    EXPECT_EQ(AppNames(), (std::map<int, std::string>{{3, A}, {4, B}, {6, C}}));
    EXPECT_EQ(dock_.CursorCount(), countBefore_);
    EXPECT_EQ(dock_.Capture(), nullptr);
}

// --- Past the last slot of the array ------------------------------------------------------------

// A top dock moved to the left edge of a screen taller than wide: 13 slots, but the band
// shows 16.8 squares.
TEST(DragPastTheArray, ASlotReleasedPastTheLastSlotGoesBack) {
    DockRun dock(TopOfAPortraitScreen("[Slot 2]\nAppName=C:\\A.EXE\n"));
    MoveDockTo(dock, DOCK_LEFT);
    ASSERT_EQ(DockOptions.DockSize, 13);
    int count = dock.CursorCount();
    dock.run().press(20, 2 * 38 + 20);
    dock.run().move(20, 14 * 38 + 20);
    dock.run().release(20, 14 * 38 + 20);
    EXPECT_EQ(Slot[2].SlotType, SLOT_APPLICATION);
    EXPECT_EQ(std::string(Slot[2].AppName), "C:\\A.EXE");
    for (int i = 3; i < 13; ++i) EXPECT_EQ(Slot[i].SlotType, SLOT_EMPTY) << i;
    EXPECT_EQ(dock.CursorCount(), count);
    EXPECT_EQ(DockDifference(dock.DockImage()), "");

    dock.run().advanceClock(1000);
    dock.run().press(20, 14 * 38 + 20);
    EXPECT_EQ(dock.CursorCount(), count) << "a press past the array starts no drag";
    dock.run().release(20, 14 * 38 + 20);
}

}  // namespace
}  // namespace dock_test
