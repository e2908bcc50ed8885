/*
 * Runs modal dialogs in a headless program and checks focus, keys, owner handling, quitting,
 * failure and placement. A test usually fills in the script, calls start(), sends input, and then
 * lets end() or finish() bring the program to its close before it reads the results. The
 * nested-dialog tests open a second dialog from inside the first one's command handler, so that
 * handler stays on the stack until the inner dialog ends. The inner dialog's procedure is a plain
 * function and reaches the test's counters through a shared pointer, which has to be set before
 * input can open it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "bwcc/bwcc.h"
#include "dialog_run_fixture.h"
#include "user/window_manager.h"

namespace win16::test {
namespace {

TEST_F(DialogRun, InitDialogTrueFocusesTheFirstTabStopWithItsTextSelected) {
    start();
    // The procedure is told which control is about to get the focus, and returning TRUE accepts
    // that choice.
    EXPECT_EQ(script.initFocusArg, control(101));
    EXPECT_EQ(GetFocus(), control(101));
    EXPECT_EQ(SendMessage(control(101), EM_GETSEL, 0, 0), MAKELPARAM(0, 5));
    run->key(VK_RETURN);
    // Two different results: finish() gives the program's exit code, script.result what the dialog
    // was ended with.
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(script.result, 42);
}

TEST_F(DialogRun, InitDialogFalseKeepsTheFocusTheProcedureChose) {
    // With TRUE the focus would go to the first tab stop, 101, and the choice of 11 would be lost.
    script.initResult = FALSE;
    script.focusInInit = 11;
    start();
    EXPECT_EQ(GetFocus(), control(11));
    run->key(VK_RETURN);  // Enter on a focused push button sends that button's id
    EXPECT_EQ(script.commands, std::vector<WPARAM>{11});
    end();
}

TEST_F(DialogRun, TabAndShiftTabVisitTheEnabledTabStopsInTemplateOrder) {
    start();
    // Begins after 101, which has the focus at the start, and runs past the last stop to show that
    // the order wraps from 10 to 101.
    const std::vector<int> forward = {102, 11, 10, 101, 102};  // 103 is disabled
    for (int id : forward) {
        run->key(VK_TAB);
        EXPECT_EQ(GetFocus(), control(id)) << "forward to " << id;
    }
    // Goes on from 102, where the forward walk stopped, and wraps from 101 back to 10.
    const std::vector<int> backward = {101, 10, 11, 102};
    shiftDown();
    for (int id : backward) {
        run->key(VK_TAB);
        EXPECT_EQ(GetFocus(), control(id)) << "back to " << id;
    }
    shiftUp();
    // Tab into the edit selects its whole text.
    run->key(VK_TAB);
    // From 102 the three presses land on 11, 10 and 101.
    run->key(VK_TAB);
    run->key(VK_TAB);
    ASSERT_EQ(GetFocus(), control(101));
    EXPECT_EQ(SendMessage(control(101), EM_GETSEL, 0, 0), MAKELPARAM(0, 5));
    EXPECT_TRUE(script.commands.empty()) << "moving the focus sends no command";
    run->key(VK_RETURN);
    EXPECT_EQ(finish(), 0);
}

TEST_F(DialogRun, EnterSendsTheDefaultButtonAndEscapeSendsIdCancel) {
    script.endOn = 11;  // only Cancel ends it
    start();
    // Escape sends IDCANCEL although the Cancel button of this dialog has the id 11, so the
    // command does not come from that button.
    run->key(VK_ESCAPE);
    run->key(VK_RETURN);
    EXPECT_EQ(script.commands, (std::vector<WPARAM>{IDCANCEL, 10}));
    // The rest of the test needs a living dialog, so it stops here if one of the commands has
    // closed it.
    ASSERT_TRUE(IsWindow(script.dialog)) << "commands the procedure ignores leave it open";
    // The desktop's close request is Close from the system menu: IDCANCEL too.
    run->close(toValue(script.dialog));
    EXPECT_EQ(script.commands.back(), static_cast<WPARAM>(IDCANCEL));
    clickOn(11);
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(script.commands, (std::vector<WPARAM>{IDCANCEL, 10, IDCANCEL, 11}));
}

TEST_F(DialogRun, OwnerIsDisabledWhileTheDialogRunsAndGetsTheFocusBackAfter) {
    script.endWith = 5;
    start();
    EXPECT_FALSE(IsWindowEnabled(script.owner));
    run->click(620, 100);  // the disabled owner takes no click
    EXPECT_TRUE(script.commands.empty());
    // The click on the owner must not take activation away from the dialog either.
    EXPECT_EQ(Platform::current().windows().active(), toValue(script.dialog));
    end();
    EXPECT_EQ(script.result, 5);
    EXPECT_TRUE(script.ownerEnabledAfter);
    EXPECT_EQ(script.focusAfter, script.owner);
    EXPECT_TRUE(script.dialogGoneAfter);
}

TEST_F(DialogRun, EndDialogDuringInitDialogNeverShowsTheDialog) {
    script.onInit = [](HWND hDlg) { EndDialog(hDlg, 9); };
    // The script has to be registered before the run is created, because the program's dialog
    // procedure finds it there.
    currentScript() = &script;
    Settings settings;
    settings.windowsDirectory = ::testing::TempDir();
    run = std::make_unique<HeadlessRun>(settings,
                                        [this](Platform&) { return scriptProgram(script); });
    // No input is sent: the program has to come to its end by itself, which it could not do if the
    // dialog stayed open.
    EXPECT_EQ(run->join(), 0);
    EXPECT_EQ(script.result, 9);
    EXPECT_TRUE(script.ownerEnabledAfter);
    // The owner may have a surface of its own, so only the dialog's title is ruled out.
    for (const SurfaceInfo& s : run->surfaces()) EXPECT_NE(s.title, "Sample");
}

TEST_F(DialogRun, AQuitRequestEndsTheDialogAndStillEndsTheOuterLoop) {
    script.quitOnTimer = true;
    start();
    // Moves the run's own clock, so the timer comes due without a real wait.
    run->advanceClock(150);
    // The dialog's inner loop meets the quit request first and has to pass it on, with its code 7,
    // after closing the dialog.
    EXPECT_EQ(finish(), 7) << "the outer loop got the quit request and its code";
    EXPECT_TRUE(script.dialogGoneAfter);
    EXPECT_TRUE(script.ownerEnabledAfter);
}

TEST_F(DialogRun, AMissingTemplateOrClassFailsWithMinusOne) {
    script.handler = [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; };
    currentScript() = &script;
    // The fields start at 0, so a -1 can only come from the calls below.
    struct Outcome {
        int missing = 0, badItem = 0, badClass = 0, notDialogClass = 0;
    } outcome;
    Settings settings;
    settings.windowsDirectory = ::testing::TempDir();
    run = std::make_unique<HeadlessRun>(settings, [&](Platform& p) {
        const HINSTANCE inst = fromValue<HINSTANCE>(p.kernel().programInstance());
        outcome.missing = DialogBox(inst, "NOSUCHDLG", nullptr, scriptDialogProc);
        // Each kind of failure starts from a fresh copy, or the unknown item added here would also
        // make the class cases fail.
        DialogTemplate t = sampleTemplate();
        t.items.push_back(item("NoSuchControl", "", 5, 0, 0, 10, 10, 0));
        outcome.badItem = dialogBoxIndirect(inst, t, nullptr, scriptDialogProc);
        t = sampleTemplate();
        t.className = "BorDlg";  // BWCC.DLL is not loaded in this program
        outcome.badClass = dialogBoxIndirect(inst, t, nullptr, scriptDialogProc);
        // A class that exists but is not one for dialogs, unlike the unknown name before it.
        t.className = "BUTTON";
        outcome.notDialogClass = dialogBoxIndirect(inst, t, nullptr, scriptDialogProc);
        return 0;
    });
    // The outcome is filled in by the program, so it is read only after the program has ended.
    EXPECT_EQ(run->join(), 0);
    EXPECT_EQ(outcome.missing, -1);
    EXPECT_EQ(outcome.badItem, -1);
    EXPECT_EQ(outcome.badClass, -1);
    EXPECT_EQ(outcome.notDialogClass, -1);
    EXPECT_EQ(script.dialog, nullptr) << "no procedure heard WM_INITDIALOG";
    EXPECT_TRUE(run->surfaces().empty()) << "nothing was left behind";
}

TEST(DialogPlacement, CountsFromTheOwnersClientAreaThenStaysOnTheScreenBesideItsOwner) {
    struct Case {
        const char* name;
        int x, y, cx, cy;
        // The owner's client corner in screen pixels, to which the template position is added.
        Point origin;
        // Left empty where no owner has to be kept clear.
        Rect owner;
        Rect expected;
    };
    // The frame adds 1 + 1 pixels to the width and 20 + 1 to the height. Template units count
    // double here, so 100 by 50 becomes 202 by 121.
    const Insets captioned{1, 20, 1, 1};
    const Size screen{640, 480};
    // Docks 40 pixels thick along each edge, their far border past the screen.
    const Rect right = Rect::fromSize(602, 0, 40, 482), bottom = Rect::fromSize(0, 442, 642, 40);
    const Rect left = Rect::fromSize(0, 0, 40, 482), top = Rect::fromSize(0, 0, 642, 40);
    // First the position: 100 + 2 * 10 = 120 and 50 + 2 * 20 = 90. Then the screen: 603 + 18 = 621
    // would run over the edge and becomes 640 - 202 = 438. Then the owner: 438 to 640 covers a
    // dock at 602, so the dialog moves to 602 - 202 = 400. A dialog that the screen did not push
    // stays over its owner, and one of 622 pixels keeps 18, since 602 - 622 would be off the
    // screen.
    const std::vector<Case> cases = {
        {"inside", 10, 20, 100, 50, {100, 50}, {}, Rect::fromSize(120, 90, 202, 121)},
        {"past the right edge", 9, 33, 100, 50, {603, 1}, {}, Rect::fromSize(438, 67, 202, 121)},
        {"past the bottom", 0, 200, 100, 50, {0, 0}, {}, Rect::fromSize(0, 359, 202, 121)},
        {"left of the screen", -50, -50, 10, 10, {0, 0}, {}, Rect::fromSize(0, 0, 22, 41)},
        {"larger than the screen", 5, 5, 400, 300, {10, 10}, {}, Rect::fromSize(0, 0, 802, 621)},
        {"pushed left off a right dock",
         9,
         33,
         100,
         50,
         {603, 1},
         right,
         Rect::fromSize(602 - 202, 67, 202, 121)},
        {"pushed up off a bottom dock",
         9,
         33,
         100,
         50,
         {1, 443},
         bottom,
         Rect::fromSize(19, 442 - 121, 202, 121)},
        {"pushed right off a left dock",
         -120,
         5,
         100,
         50,
         {1, 1},
         left,
         Rect::fromSize(40, 11, 202, 121)},
        {"pushed down off a top dock",
         5,
         -90,
         100,
         50,
         {1, 1},
         top,
         Rect::fromSize(11, 40, 202, 121)},
        {"not pushed: stays over its owner",
         9,
         33,
         100,
         50,
         {1, 1},
         left,
         Rect::fromSize(19, 67, 202, 121)},
        {"no room beside the owner",
         9,
         33,
         310,
         50,
         {603, 1},
         right,
         Rect::fromSize(640 - 622, 67, 622, 121)},
        {"pushed clear of the owner already",
         9,
         33,
         100,
         50,
         {603, 1},
         Rect::fromSize(602, 0, 40, 60),
         Rect::fromSize(438, 67, 202, 121)},
    };
    for (const Case& c : cases) {
        DialogTemplate t;
        t.x = c.x;
        t.y = c.y;
        t.cx = c.cx;
        t.cy = c.cy;
        EXPECT_EQ(placeDialog(t, c.origin, captioned, screen, c.owner), c.expected) << c.name;
    }
}

TEST_F(DialogRun, ADialogOfARightDockIsMovedOntoTheScreenBesideItWithItsClientBelowTheCaption) {
    script.tmpl.x = 9;
    script.tmpl.y = 33;
    start();
    const Rect frame = screenRect(script.dialog);
    // The frame is 402 wide, so the screen edge allows 238 at most; that still covers the owner at
    // 602 and gives 200. The top is 1 + 2 * 33 = 67.
    EXPECT_EQ(frame, Rect::fromSize(602 - 402, 1 + 66, 402, 221));
    // A press at client (3, 4) reaches the dialog there: 1 pixel right, 20 below the corner.
    script.handler = [&](HWND, UINT msg, WPARAM, LPARAM lParam) -> BOOL {
        // Borrows the script's list to keep the packed point, with x in the low word and y in the
        // high word.
        if (msg == WM_LBUTTONDOWN) script.hscrolls.push_back(static_cast<WPARAM>(lParam));
        return FALSE;
    };
    // Adds the left border of 1 and the caption inset of 20 to the client point, so the dialog
    // should hear exactly 3, 4.
    run->click(frame.left + 1 + 3, frame.top + 20 + 4);
    EXPECT_EQ(script.hscrolls, std::vector<WPARAM>{static_cast<WPARAM>(MAKELPARAM(3, 4))});
    script.handler = nullptr;
    end();
}

TEST_F(DialogRun, BwccClassesExistOnceTheLibraryIsLoadedWhateverTheCase) {
    // Class names are written in other letter cases here and in the items below, to show that the
    // lookup ignores case.
    script.tmpl.className = "bordlg";
    script.tmpl.items.push_back(item("borcheck", "Bor", 300, 10, 60, 40, 10, BS_AUTOCHECKBOX));
    script.tmpl.items.push_back(item("BORSHADE", "Frame", 301, 130, 30, 60, 30, BSS_GROUP));
    start();
    clickOn(300);
    // An automatic check box sets its own mark, so the click is enough without help from the
    // procedure.
    EXPECT_EQ(IsDlgButtonChecked(script.dialog, 300), 1u);
    clickOn(301);  // decoration: no command
    EXPECT_EQ(script.commands, std::vector<WPARAM>{300});
    end();
    EXPECT_EQ(script.result, 42);
}

}  // namespace
}  // namespace win16::test

namespace win16::test {
namespace {

// What a nested-dialog test shares with the inner dialog. It lives in the test's own frame, so the
// pointer to it is cleared before the test returns.
struct Inner {
    HWND dialog = nullptr;
    int result = 0;
    bool outerDisabledDuring = false;
    int opened = 0;   // inner dialogs opened so far
    int running = 0;  // inner dialogs running now, one inside the other
    int deepest = 0;
};

// Returns the pointer by reference so that a test can both set and clear it. The functions below
// use it without a null check, so it must be set before an inner dialog opens.
Inner*& currentInner() {
    static Inner* inner = nullptr;
    return inner;
}

BOOL innerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        currentInner()->dialog = hwnd;
        ++currentInner()->opened;
        return TRUE;
    }
    // 77 differs from the outer dialog's 42, so a mixed-up result would show.
    if (msg == WM_COMMAND && wParam == 10) EndDialog(hwnd, 77);
    return msg == WM_COMMAND;
}

// At the screen's top-left corner, clear of the outer dialog along the right edge.
int runInner(HWND owner) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION;
    t.cx = 60;
    t.cy = 40;
    t.caption = "Inner";
    // The same id as the outer OK button; each dialog's commands go to its own procedure, so they
    // do not clash.
    t.items = {item("BUTTON", "OK", 10, 10, 10, 40, 20, BS_DEFPUSHBUTTON | WS_TABSTOP)};
    Inner& inner = *currentInner();
    // Counted up before the modal call and down after it. A second dialog opened while the first
    // still runs would raise both running and deepest to 2, while two in a row would leave deepest
    // at 1.
    inner.deepest = std::max(inner.deepest, ++inner.running);
    // Returns only once the inner dialog has ended; its own message loop handles input until then.
    const int result = dialogBoxIndirect(nullptr, t, owner, innerProc);
    --inner.running;
    return result;
}

TEST_F(DialogRun, ADialogOpenedFromADialogDisablesItAndHandsBackItsResult) {
    Inner inner;
    currentInner() = &inner;
    script.handler = [&](HWND hDlg, UINT msg, WPARAM wParam, LPARAM) -> BOOL {
        if (msg != WM_COMMAND || wParam != 11) return FALSE;
        // Blocks inside the outer dialog's command, so the result is filled in only after the
        // Enter further down.
        inner.result = runInner(hDlg);
        return TRUE;
    };
    start();
    clickOn(11);
    ASSERT_NE(inner.dialog, nullptr);
    EXPECT_FALSE(IsWindowEnabled(script.dialog)) << "the outer dialog waits";
    EXPECT_TRUE(IsWindowEnabled(script.owner) == FALSE) << "and its owner still";
    clickOn(10);  // the outer OK: disabled, so nothing
    EXPECT_TRUE(IsWindow(script.dialog));
    run->key(VK_RETURN);  // the inner dialog has the focus
    EXPECT_EQ(inner.result, 77);
    EXPECT_FALSE(IsWindow(inner.dialog));
    EXPECT_TRUE(IsWindowEnabled(script.dialog));
    EXPECT_EQ(GetFocus(), control(11)) << "the focus is back where it was";
    // Moves from 11 to 10, so the following Enter presses OK instead of opening the inner dialog
    // again.
    run->key(VK_TAB);
    run->key(VK_RETURN);  // OK of the outer dialog
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(script.result, 42);
    currentInner() = nullptr;
}

TEST_F(DialogRun, ClicksWaitingWhenANestedDialogOpensNeverReachTheDisabledDialog) {
    Inner inner;
    currentInner() = &inner;
    script.handler = [&](HWND hDlg, UINT msg, WPARAM wParam, LPARAM) -> BOOL {
        if (msg != WM_COMMAND || wParam != 11) return FALSE;
        runInner(hDlg);
        return TRUE;
    };
    start();
    // The whole burst is waiting before the first click opens the inner dialog.
    const Point p = centreOf(11);
    // Raw events are queued one after another, so that the later clicks are already waiting when
    // the first is handled.
    Event ev;
    ev.point = {p.x, p.y};
    ev.button = 1;
    ev.kind = EventKind::PointerMove;
    run->inject(ev);
    // Six full clicks: the first opens the inner dialog, and the other five must vanish and not
    // reopen it once the outer dialog is enabled again.
    for (int i = 0; i < 6; ++i) {
        for (EventKind kind : {EventKind::ButtonDown, EventKind::ButtonUp}) {
            ev.kind = kind;
            run->inject(ev);
        }
    }
    // The counters are read only after the whole burst has been worked off.
    run->waitIdle();
    EXPECT_EQ(inner.opened, 1);
    EXPECT_EQ(inner.deepest, 1);
    // Takes a copy of the count, since each Enter lowers inner.running while the loop goes on.
    for (int open = inner.running; open > 0; --open) run->key(VK_RETURN);  // ends each inner one
    EXPECT_EQ(inner.running, 0);
    EXPECT_EQ(inner.opened, 1) << "nothing of the burst was left over for the outer dialog";
    EXPECT_TRUE(IsWindowEnabled(script.dialog));
    end();
    currentInner() = nullptr;
}

TEST_F(DialogRun, ANestedDialogDisablesEveryWindowOfItsOwnersChain) {
    Inner inner;
    currentInner() = &inner;
    // Both start at the opposite of what is expected, so a reading that was not taken fails the
    // test.
    bool ownerEnabledDuring = true, ownerEnabledBetween = false;
    script.handler = [&](HWND hDlg, UINT msg, WPARAM wParam, LPARAM) -> BOOL {
        if (msg != WM_COMMAND || wParam != 11) return FALSE;
        // The outer dialog has disabled this owner already, so it must be enabled here to show
        // that the inner one disables it by itself.
        EnableWindow(script.owner, TRUE);  // something let the first owner take input again
        inner.result = runInner(hDlg);
        // The inner dialog puts back the state it found, which is enabled, and not simply the
        // state its own owner had.
        ownerEnabledBetween = IsWindowEnabled(script.owner);
        // Back to the disabled state the outer dialog gave it, so the outer dialog ends from its
        // usual condition.
        EnableWindow(script.owner, FALSE);
        return TRUE;
    };
    start();
    clickOn(11);
    ASSERT_NE(inner.dialog, nullptr);
    // Read while the inner dialog is still open; the Enter below would change it.
    ownerEnabledDuring = IsWindowEnabled(script.owner);
    EXPECT_FALSE(IsWindowEnabled(script.dialog));
    run->key(VK_RETURN);
    EXPECT_EQ(inner.result, 77);
    EXPECT_FALSE(ownerEnabledDuring) << "the owner's owner waits too";
    EXPECT_TRUE(ownerEnabledBetween) << "and is left as the inner dialog found it";
    end();
    EXPECT_TRUE(script.ownerEnabledAfter);
    currentInner() = nullptr;
}

}  // namespace
}  // namespace win16::test
