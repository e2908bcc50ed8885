/*
 * Exercises the controls of a running dialog as a user would, with mouse, keys and clock, and
 * looks at both what the program hears and what is on the screen. A test first changes the
 * script's template, init action or handler, then calls start(), acts on the controls and compares
 * the recorded commands, scroll codes, checks, focus or pixels. Changes to the template must come
 * before start(), which builds the dialog from it. Tests finish with end() or, where the dialog
 * closes itself, with finish().
 */
#include <gtest/gtest.h>

#include "bwcc/bwcc.h"
#include "controls/control_window.h"
#include "dialog_run_fixture.h"
#include "resource/icons.h"

namespace win16::test {
namespace {

using controls::look::kFace;

TEST_F(DialogRun, APushButtonClicksOnlyWhenReleasedOverIt) {
    start();
    const Point ok = centreOf(10), cancel = centreOf(11);
    run->press(ok.x, ok.y);
    EXPECT_EQ(GetCapture(), control(10)) << "the press captures the mouse";
    // Bit 4 of the button's state is the pushed look; the other bits are masked out because focus
    // and check live there.
    EXPECT_EQ(SendMessage(control(10), BM_GETSTATE, 0, 0) & 4, 4) << "shows pushed";
    // The pointer leaves the button, but the capture still brings it the move, so it can rise, and
    // later the release, so it can give up the capture without a command.
    run->move(ok.x + 50, ok.y);
    EXPECT_EQ(SendMessage(control(10), BM_GETSTATE, 0, 0) & 4, 0) << "not over it: raised";
    run->release(ok.x + 50, ok.y);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(script.commands.empty());
    run->press(cancel.x, cancel.y);
    // The pressed button has the capture, so the one under the pointer sees no press and must not
    // click.
    run->release(ok.x, ok.y);  // let go over another button
    EXPECT_TRUE(script.commands.empty());
    // The handle is fetched before the click, because the click closes the dialog and the control
    // cannot be looked up afterwards.
    const HWND button = control(10);
    run->click(ok.x, ok.y);
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(script.commands, std::vector<WPARAM>{10});
    // Only the low 32 bits of lParam are compared with the handle's value.
    EXPECT_EQ(static_cast<std::uint64_t>(script.commandLParams[0]) & 0xFFFFFFFFu, toValue(button))
        << "lParam names the button";
}

TEST_F(DialogRun, SpaceClicksTheFocusedButton) {
    script.initResult = FALSE;
    // Focus starts on the check box; together with the FALSE init result it stays there, so the
    // first Space toggles 102.
    script.focusInInit = 102;
    start();
    run->key(VK_SPACE, " ");
    EXPECT_EQ(IsDlgButtonChecked(script.dialog, 102), 1u);
    run->key(VK_TAB);
    run->key(VK_TAB);  // OK
    run->key(VK_SPACE, " ");
    EXPECT_EQ(finish(), 0);
    // One command for each Space; the two Tabs between them move the focus and send nothing.
    EXPECT_EQ(script.commands, (std::vector<WPARAM>{102, 10}));
}

TEST_F(DialogRun, CheckBoxesToggleAndReadBackZeroOrOne) {
    std::vector<UINT> seen;
    script.onInit = [&](HWND h) {
        // Flag 5 reads back as 1, not 5. An id that names no control reads back as 0.
        CheckDlgButton(h, 102, 5);  // any non-zero flag checks it
        seen.push_back(IsDlgButtonChecked(h, 102));
        CheckDlgButton(h, 102, 0);
        seen.push_back(IsDlgButtonChecked(h, 102));
        seen.push_back(IsDlgButtonChecked(h, 999));  // no such control
    };
    start();
    EXPECT_EQ(seen, (std::vector<UINT>{1, 0, 0}));
    clickOn(102);
    EXPECT_EQ(IsDlgButtonChecked(script.dialog, 102), 1u);
    clickOn(102);
    EXPECT_EQ(IsDlgButtonChecked(script.dialog, 102), 0u);
    // Each click sends a command, whether it sets or clears the check, while the CheckDlgButton
    // calls during init sent none.
    EXPECT_EQ(script.commands, (std::vector<WPARAM>{102, 102}));
    end();
}

TEST_F(DialogRun, RadioButtonsCheckOneOfTheirGroup) {
    // Checks 203 and clears the rest of 201 to 203, so the first click below has a check to take
    // away.
    script.onInit = [](HWND h) { CheckRadioButton(h, 201, 203, 203); };
    start();
    auto checks = [&] {
        return std::vector<UINT>{IsDlgButtonChecked(script.dialog, 201),
                                 IsDlgButtonChecked(script.dialog, 202),
                                 IsDlgButtonChecked(script.dialog, 203)};
    };
    EXPECT_EQ(checks(), (std::vector<UINT>{0, 0, 1}));
    clickOn(201);
    EXPECT_EQ(checks(), (std::vector<UINT>{1, 0, 0}));
    clickOn(202);
    clickOn(202);  // a checked one stays checked
    EXPECT_EQ(checks(), (std::vector<UINT>{0, 1, 0}));
    EXPECT_EQ(IsDlgButtonChecked(script.dialog, 102), 0u) << "a check box is no radio";
    end();
}

TEST_F(DialogRun, RadioGroupsEndAtTheNextGroupMark) {
    // The index is the place of 202 in the fixture's template, so it must follow any change in the
    // order of its items. Without this mark 201 to 203 would be one group.
    script.tmpl.items[5].style |= WS_GROUP;  // 202 starts a second group: 202, 203, …
    script.onInit = [](HWND h) {
        // One check in each group shows how far the click on 203 reaches: it clears 202 and leaves
        // 201.
        CheckDlgButton(h, 201, 1);
        CheckDlgButton(h, 202, 1);
    };
    start();
    clickOn(203);
    EXPECT_EQ(IsDlgButtonChecked(script.dialog, 201), 1u) << "another group";
    EXPECT_EQ(IsDlgButtonChecked(script.dialog, 202), 0u);
    EXPECT_EQ(IsDlgButtonChecked(script.dialog, 203), 1u);
    end();
}

TEST_F(DialogRun, DisabledControlsTakeNoInput) {
    // 102 is disabled by the program after the dialog is made; 103 is clicked as the fixture
    // provides it. Neither may send a command, and 102 may not change its check.
    script.onInit = [](HWND h) { EnableWindow(GetDlgItem(h, 102), FALSE); };
    start();
    clickOn(103);
    clickOn(102);
    EXPECT_TRUE(script.commands.empty());
    EXPECT_EQ(IsDlgButtonChecked(script.dialog, 102), 0u);
    end();
}

TEST_F(DialogRun, ScrollBarArrowsSendLineCodesAndRepeatWhileHeld) {
    script.tmpl.items.push_back(item("SCROLLBAR", "", 300, 10, 60, 24, 11, SBS_HORZ));
    start();
    // A dialog unit is two pixels here, so 24 by 11 units make 48 by 22 pixels. The two arrows
    // leave 4 pixels between them, and 5 pixels in from either end is well on an arrow.
    const Rect bar = screenRect(control(300));  // 48 × 22: two 22-pixel arrows
    const int y = bar.top + 10;
    run->click(bar.left + 5, y);
    run->click(bar.right - 5, y);
    // A click is the line code at the press and SB_ENDSCROLL at the release.
    EXPECT_EQ(script.hscrolls,
              (std::vector<WPARAM>{SB_LINELEFT, SB_ENDSCROLL, SB_LINERIGHT, SB_ENDSCROLL}));
    script.hscrolls.clear();
    // The press sends the first code at once, the wait of 400 ms brings the first repeat and 50 ms
    // more the second: three in all. The pointer then rests on the other arrow, which stays silent
    // because the press belongs to the right one. The release still ends the scroll.
    run->press(bar.right - 5, y);
    run->advanceClock(400);
    run->advanceClock(50);
    run->move(bar.left + 5, y);  // off the arrow: no repeats
    run->advanceClock(50);
    run->release(bar.left + 5, y);
    EXPECT_EQ(script.hscrolls,
              (std::vector<WPARAM>{SB_LINERIGHT, SB_LINERIGHT, SB_LINERIGHT, SB_ENDSCROLL}));
    end();
}

TEST_F(DialogRun, OwnerDrawnBorBtnAsksTheDialogToDrawAtItsOwnCorner) {
    script.tmpl.items.push_back(item("BorBtn", "", 600, 120, 40, 16, 16, 0x3000));
    // The lambda captures nothing and reaches the running test's script through currentScript().
    script.handler = [](HWND, UINT msg, WPARAM, LPARAM lParam) -> BOOL {
        if (msg != WM_DRAWITEM) return FALSE;
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // A small square at (0, 0) of the item's device context; where it lands on the screen
        // shows which origin the context has.
        const RECT corner{0, 0, 4, 4};
        FillRect(dis->hDC, &corner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // The structure is copied, since the pointer in lParam is good only while the message is
        // handled.
        currentScript()->draws.push_back(*dis);
        return TRUE;
    };
    start();
    ASSERT_FALSE(script.draws.empty());
    const DRAWITEMSTRUCT& dis = script.draws.back();
    EXPECT_EQ(dis.CtlID, 600u);
    EXPECT_EQ(dis.CtlType, ODT_BUTTON);
    EXPECT_EQ(dis.hwndItem, control(600));
    // 16 dialog units are 32 pixels, and the item's rectangle starts from its own corner, so right
    // and bottom are its size.
    EXPECT_EQ(dis.rcItem.right, 32);
    EXPECT_EQ(dis.rcItem.bottom, 32);
    const Rect cell = screenRect(control(600));
    const Bitmap screen = run->screen();
    // Black at (0, 0) and (3, 3) but not at (4, 4) or (-1, -1) places the square exactly at the
    // control's corner, not at the dialog's.
    EXPECT_EQ(screen.at(cell.left, cell.top), rgb(0, 0, 0));
    EXPECT_EQ(screen.at(cell.left + 3, cell.top + 3), rgb(0, 0, 0));
    EXPECT_EQ(screen.at(cell.left + 4, cell.top + 4), kFace);
    EXPECT_EQ(screen.at(cell.left - 1, cell.top - 1), kFace);
    clickOn(600);
    EXPECT_EQ(script.commands, std::vector<WPARAM>{600});
    end();
}

TEST_F(DialogRun, StaticIconShowsTheIconItIsGivenAndNothingForANonIcon) {
    script.tmpl.items.push_back(item("STATIC", "", 211, 120, 40, 16, 16, SS_ICON));
    std::vector<LRESULT> previous;
    HICON red = nullptr;
    script.onInit = [&](HWND h) {
        // A 32 by 32 icon in plain red, a colour that can be told from the grey face in a single
        // pixel.
        IconImage image{Bitmap(32, 32, rgb(255, 0, 0)), std::vector<std::uint8_t>(32 * 32, 0), {}};
        red = fromValue<HICON>(Platform::current().icons().addIcon(std::move(image)));
        // STM_SETICON answers the icon shown before, and 0 here because the control had none.
        previous.push_back(
            SendDlgItemMessage(h, 211, STM_SETICON, reinterpret_cast<WPARAM>(red), 0));
    };
    start();
    const Rect cell = screenRect(control(211));
    EXPECT_EQ(run->screen().at(cell.left + 16, cell.top + 16), rgb(255, 0, 0));
    EXPECT_EQ(previous, std::vector<LRESULT>{0});
    end();
}

TEST_F(DialogRun, BorShadeLinesAndFramesAreEtchedAndSendNothing) {
    script.tmpl.className = "BorDlg";
    script.tmpl.items.push_back(item("BorShade", "", 13, 120, 30, 50, 2, BSS_HDIP));
    script.tmpl.items.push_back(item("BorShade", "", 14, 180, 30, 1, 40, BSS_VDIP));
    start();
    const Rect h = screenRect(control(13)), v = screenRect(control(14));
    const Bitmap screen = run->screen();
    // An etched line is a shadow row with a highlight row below it, or for the upright one a
    // shadow column with a highlight column to its right.
    EXPECT_EQ(screen.at(h.left + 10, h.top), controls::look::kShadow);
    EXPECT_EQ(screen.at(h.left + 10, h.top + 1), controls::look::kHighlight);
    EXPECT_EQ(screen.at(v.left, v.top + 10), controls::look::kShadow);
    EXPECT_EQ(screen.at(v.left + 1, v.top + 10), controls::look::kHighlight);
    // Both clicks land on the lines themselves, and the dialog must get no command.
    run->click(h.left + 10, h.top + 1);
    run->click(v.left, v.top + 10);
    EXPECT_TRUE(script.commands.empty());
    end();
}

// A frame made after the controls inside it lies above them: it must hide none of them and
// take none of their clicks.
TEST_F(DialogRun, ABorShadeFrameOverControlsHidesAndTakesNothing) {
    script.tmpl.className = "BorDlg";
    script.tmpl.items.push_back(item("BorShade", "Frame", 12, 4, 20, 70, 30, BSS_GROUP));
    start();
    const Rect box = screenRect(control(102));
    const Bitmap screen = run->screen();
    // Counts the pixels in the check box's rectangle that differ from the face. A frame that
    // painted its inside would leave almost none, and the limit of 20 rules out a few stray ones.
    int drawn = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) drawn += screen.at(x, y) != kFace;
    EXPECT_GT(drawn, 20) << "the check box shows through the frame";
    // The click lies within the frame too, so it must pass through to reach the check box.
    clickOn(102);
    EXPECT_EQ(IsDlgButtonChecked(script.dialog, 102), 1u);
    EXPECT_EQ(script.commands, std::vector<WPARAM>{102});
    end();
}

// The controls that draw their window text draw it again when it changes.
TEST_F(DialogRun, NewTextOnAStaticAButtonAndABorShadeFrameShowsAtOnce) {
    script.tmpl.className = "BorDlg";
    script.tmpl.items.push_back(item("STATIC", "Before", 212, 120, 30, 60, 8, SS_LEFT));
    script.tmpl.items.push_back(item("BorShade", "Frame", 12, 4, 60, 70, 30, BSS_GROUP));
    const int changed[] = {212, 11, 12};
    // The texts change on a click, after the dialog has been drawn once. Changed during init they
    // would show in the first drawing and prove nothing about drawing again.
    script.handler = [&](HWND h, UINT msg, WPARAM wParam, LPARAM) -> BOOL {
        if (msg != WM_COMMAND || wParam != 102) return FALSE;
        for (int id : changed) SetDlgItemText(h, id, "Quite other");
        return TRUE;
    };
    start();
    // Copies a control's rectangle from the screen row by row, so two states can be compared as
    // lists.
    auto pixelsOf = [&](int id) {
        const Rect r = screenRect(control(id));
        const Bitmap screen = run->screen();
        std::vector<Pixel> out;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) out.push_back(screen.at(x, y));
        return out;
    };
    std::vector<std::vector<Pixel>> before;
    // Has to be taken before the click that changes the texts.
    for (int id : changed) before.push_back(pixelsOf(id));
    clickOn(102);
    for (std::size_t i = 0; i < std::size(changed); ++i) {
        // The stored text and the picture are checked apart: the text could change while the old
        // one stayed on the screen.
        EXPECT_EQ(textOf(changed[i]), "Quite other");
        EXPECT_NE(pixelsOf(changed[i]), before[i]) << "control " << changed[i];
    }
    end();
}

TEST_F(DialogRun, TheCaptionShowsTheTitleAndTheClientAreaIsGrey) {
    start();
    const Rect frame = screenRect(script.dialog);
    const Bitmap screen = run->screen();
    int white = 0;
    // Stays inside the border and within the caption's rows, so white pixels found here can come
    // only from the caption.
    for (int y = frame.top + 1; y < frame.top + 19; ++y)
        for (int x = frame.left + 1; x < frame.right - 1; ++x)
            white += screen.at(x, y) == rgb(255, 255, 255);
    EXPECT_GT(white, 20) << "the title text";
    // The client area begins one pixel in and 20 rows down; the point is 4 pixels right and 190
    // down from there, clear of the title.
    EXPECT_EQ(screen.at(frame.left + 1 + 4, frame.top + 20 + 190), kFace);
    end();
}

}  // namespace
}  // namespace win16::test

namespace win16::test {
namespace {

TEST_F(DialogRun, ArrowsMoveThroughTheGroupAndCheckAutomaticRadioButtons) {
    // With FALSE the focus stays on 201, a radio button in the middle of the dialog, instead of
    // going to the first tab stop.
    script.initResult = FALSE;
    script.focusInInit = 201;
    start();
    run->key(VK_DOWN);
    EXPECT_EQ(GetFocus(), control(202));
    EXPECT_EQ(IsDlgButtonChecked(script.dialog, 202), 1u);
    // Right acts like Down and Left like Up, so the focus goes 201, 202, 203 and back, and the
    // check goes with it.
    run->key(VK_RIGHT);
    EXPECT_EQ(IsDlgButtonChecked(script.dialog, 203), 1u);
    EXPECT_EQ(IsDlgButtonChecked(script.dialog, 202), 0u);
    run->key(VK_UP);
    run->key(VK_LEFT);
    EXPECT_EQ(GetFocus(), control(201));
    EXPECT_EQ(IsDlgButtonChecked(script.dialog, 201), 1u);
    run->key(VK_UP);  // past the text (skipped) and the disabled button to the check box
    EXPECT_EQ(GetFocus(), control(102));
    EXPECT_EQ(IsDlgButtonChecked(script.dialog, 102), 0u) << "a check box is only focused";
    // One command for each radio button an arrow reached, in that order; the check box that only
    // got the focus adds none.
    EXPECT_EQ(script.commands, (std::vector<WPARAM>{202, 203, 202, 201}));
    run->key(VK_UP);
    EXPECT_EQ(GetFocus(), control(101));
    run->key(VK_END);
    // End puts the caret behind the last character and Left moves it back by one to 4, so the key
    // went to the edit's text and not to the focus.
    run->key(VK_LEFT);  // the edit keeps its arrows
    EXPECT_EQ(GetFocus(), control(101));
    EXPECT_EQ(SendMessage(control(101), EM_GETSEL, 0, 0), MAKELPARAM(4, 4));
    run->key(VK_RETURN);
    EXPECT_EQ(finish(), 0);
}

}  // namespace
}  // namespace win16::test
