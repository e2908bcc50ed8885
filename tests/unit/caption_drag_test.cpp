// A dialog dragged by its caption: where it goes, and that the pointer grab ends on every way
// out of the drag while the program hears nothing of it.
#include "user/caption_drag.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "dialog_run_fixture.h"

namespace win16::test {
namespace {

constexpr UINT kTimerId = 5;

// Gives the dialog a procedure that records the mouse messages it gets and runs one queued action
// on a timer. With the timer a test can let the program act in the middle of a drag, without a key
// or a click that would itself disturb the drag.
class CaptionDragRun : public DialogRun {
  protected:
    void SetUp() override {
        // Mouse messages that reach the procedure, and the program's own action on a timer.
        script.handler = [this](HWND hwnd, UINT msg, WPARAM wParam, LPARAM) -> BOOL {
            // The range covers moves and the left and right buttons in the client area. Messages
            // for the non-client area lie outside it and are not recorded.
            if (msg >= WM_MOUSEMOVE && msg <= WM_RBUTTONDBLCLK) heard.push_back(msg);
            if (msg == WM_TIMER && wParam == kTimerId) {
                // The action is taken out before it runs, so it runs once although the timer goes
                // on ticking, and a tick that arrives during the action finds nothing to do.
                if (auto action = std::exchange(onTimer, nullptr)) action(hwnd);
                return TRUE;
            }
            return FALSE;
        };
        script.onInit = [](HWND hwnd) { SetTimer(hwnd, kTimerId, 100, nullptr); };
    }

    // The surface's id has the same value as the dialog's window handle, which lets grab() be
    // compared with it.
    SurfaceId dialogSurface() const { return toValue(script.dialog); }
    SurfaceId grab() const { return run->pointer().grab; }
    // A point on the caption bar, 50 pixels in from the left.
    Point onCaption() const {
        const Rect r = screenRect(script.dialog);
        return {r.left + 50, r.top + 10};
    }

    std::vector<UINT> heard;
    // The action for the next tick; empty when there is none, and then the tick does nothing.
    std::function<void(HWND)> onTimer;
};

TEST_F(CaptionDragRun, TheCaptionMovesTheDialogAndTheReleaseEndsTheGrab) {
    start();
    const Rect before = screenRect(script.dialog);
    const Point at = onCaption();
    run->press(at.x, at.y);
    EXPECT_EQ(grab(), dialogSurface()) << "the drag holds the pointer";
    run->move(at.x - 30, at.y + 10);
    // Each move counts from the press, not from the move before: after (-30, 10) and (-60, 40) the
    // dialog stands at (-60, 40), not at the sum (-90, 50).
    run->move(at.x - 60, at.y + 40);
    EXPECT_EQ(screenRect(script.dialog), before.offset(-60, 40));
    // The window's rectangle and the frame of its surface are separate values, so both are
    // checked.
    const SurfaceInfo shown = run->surfaces().front();
    EXPECT_EQ(shown.frame, before.offset(-60, 40)) << "the surface moved with the window";
    run->release(at.x - 60, at.y + 40);
    EXPECT_EQ(grab(), 0u);
    EXPECT_TRUE(heard.empty()) << "the caption is the platform's: the procedure heard "
                               << heard.size() << " mouse messages";
    run->move(at.x + 100, at.y + 100);
    EXPECT_EQ(screenRect(script.dialog), before.offset(-60, 40)) << "the move ended";
    end();
}

// Each way out of a drag after a move of (-40, 30): where the dialog stays, and the grab.
class CaptionDragWayOut;
struct WayOut {
    const char* name;
    // Takes the fixture by reference to a class declared ahead, since that class in turn has
    // WayOut as its parameter type.
    std::function<void(CaptionDragWayOut&)> leave;
    bool movedBack;     // Escape: the dialog goes back to where it was
    bool programGrabs;  // the program's own capture holds the pointer afterwards
};

// The helpers are public because the table's lambdas are not members and call them through a
// reference.
class CaptionDragWayOut : public CaptionDragRun, public testing::WithParamInterface<WayOut> {
  public:
    void key(unsigned vk) { run->key(vk); }
    // The program does `action` on its timer.
    void programDoes(std::function<void(HWND)> action) {
        // The action must be queued before the clock moves: the 100 ms are exactly one period of
        // the timer set in SetUp.
        onTimer = std::move(action);
        run->advanceClock(100);
    }
    // Takes the grab away at the backend, then waits until the platform has dealt with the loss,
    // so that the checks see the state after it.
    void anotherProgramGrabs() {
        run->backend().takePointerGrab();
        run->waitIdle();
    }
};

TEST_P(CaptionDragWayOut, EndsTheDragAndTheGrab) {
    const WayOut& way = GetParam();
    start();
    const Rect before = screenRect(script.dialog);
    const Point at = onCaption();
    run->press(at.x, at.y);
    run->move(at.x - 40, at.y + 30);
    ASSERT_EQ(screenRect(script.dialog), before.offset(-40, 30));
    ASSERT_EQ(grab(), dialogSurface());
    way.leave(*this);
    // One way out destroys the dialog, which leaves no position to check; the grab is checked for
    // all of them.
    if (IsWindow(script.dialog)) {
        const Rect stays = way.movedBack ? before : before.offset(-40, 30);
        EXPECT_EQ(screenRect(script.dialog), stays);
        // The button was never released, so a drag that had survived would follow this move.
        run->move(at.x + 80, at.y + 80);
        EXPECT_EQ(screenRect(script.dialog), stays) << "the pointer no longer moves it";
    }
    EXPECT_EQ(grab(), way.programGrabs ? dialogSurface() : 0u);
    // Closes a dialog that is still there. The timer needs no key or click, so this works for the
    // hidden dialog too, and the capture is given back first for the way that leaves the program
    // holding it.
    programDoes([](HWND h) {
        ReleaseCapture();
        EndDialog(h, 0);
    });
    EXPECT_EQ(finish(), 0);
}

// The two flags are movedBack and programGrabs: Escape alone sets the first, the program's own
// capture alone the second. The names become parts of the test names, so they must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    CaptionDrag, CaptionDragWayOut,
    testing::Values(
        WayOut{"Escape", [](CaptionDragWayOut& t) { t.key(VK_ESCAPE); }, true, false},
        WayOut{"TheDialogEnds",
               [](CaptionDragWayOut& t) { t.programDoes([](HWND h) { EndDialog(h, 3); }); }, false,
               false},
        WayOut{"TheDialogIsHidden",
               [](CaptionDragWayOut& t) { t.programDoes([](HWND h) { ShowWindow(h, SW_HIDE); }); },
               false, false},
        WayOut{"TheProgramTakesTheCapture",
               [](CaptionDragWayOut& t) {
                   // The capture goes to a control inside the dialog, yet the grab is expected on
                   // the dialog's surface.
                   t.programDoes([](HWND h) { SetCapture(GetDlgItem(h, 101)); });
               },
               false, true},
        WayOut{"AnotherProgramTakesThePointer",
               [](CaptionDragWayOut& t) { t.anotherProgramGrabs(); }, false, false}),
    [](const testing::TestParamInfo<WayOut>& info) { return info.param.name; });

TEST_F(CaptionDragRun, OnlyTheCaptionBarOfAnEnabledWindowStartsADrag) {
    start();
    const Rect dialog = screenRect(script.dialog);
    const Rect owner = screenRect(script.owner);
    // The bottom edge is exclusive, so bottom - 1 is the last row that still belongs to the
    // dialog.
    const std::vector<Point> presses = {
        {dialog.left + 50, dialog.bottom - 1},  // the bottom border
        {dialog.left, dialog.top + 10},         // the left border beside the caption
        {owner.left + 10, owner.top + 10},      // the owner: no caption, and disabled
    };
    // Each press is followed by a move of (-20, 20) that would shift a window if a drag had begun,
    // and by a release so that the next press starts afresh. The rectangles compared after the
    // loop would show any shift.
    for (const Point p : presses) {
        run->press(p.x, p.y);
        run->move(p.x - 20, p.y + 20);
        EXPECT_EQ(grab(), 0u) << p.x << ", " << p.y;
        run->release(p.x - 20, p.y + 20);
    }
    EXPECT_EQ(screenRect(script.dialog), dialog);
    EXPECT_EQ(screenRect(script.owner), owner);
    run->key(VK_RETURN);
    EXPECT_EQ(finish(), 0);
}

TEST(CaptionDrag, KeepsPartOfTheCaptionOnTheScreen) {
    struct Case {
        const char* name;
        Point to;
        Rect expected;
    };
    const Size screen{640, 480};
    const Rect start = Rect::fromSize(100, 100, 200, 150);
    const Point press{150, 110};
    // The frame shifts by the pointer's way from the press: (150, 110) to (160, 90) is (10, -20),
    // which takes (100, 100) to (110, 80). Far left would give -950, but kCaptionKeptVisible
    // pixels of the 200 stay on the screen; far right keeps as many. Upwards the top stops at 0
    // instead of -60, and downwards at 460 instead of 890, which leaves 20 rows in view.
    const std::vector<Case> cases = {
        {"within", {160, 90}, Rect::fromSize(110, 80, 200, 150)},
        {"far left", {-900, 110}, Rect::fromSize(kCaptionKeptVisible - 200, 100, 200, 150)},
        {"far right", {2000, 110}, Rect::fromSize(640 - kCaptionKeptVisible, 100, 200, 150)},
        {"above the screen", {150, -50}, Rect::fromSize(100, 0, 200, 150)},
        {"below the screen", {150, 900}, Rect::fromSize(100, 480 - 20, 200, 150)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(draggedFrame(start, press, c.to, screen), c.expected) << c.name;
}

}  // namespace
}  // namespace win16::test
