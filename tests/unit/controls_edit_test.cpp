/*
 * Tests single-line text editing first on a bare EditModel and then through key, mouse and
 * clipboard input to edit controls in a running dialog. The model tests call it directly and
 * compare text, selection and modified flag. The dialog tests fill in the script before start(),
 * because its init callback runs while the dialog opens, then send input and read the controls
 * back with messages. What has to be read at the moment of OK is stored by the fixture's handler,
 * since the controls are gone once the dialog ends. The last test turns item text into 16-bit
 * numbers and back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/edit_model.h"
#include "dialog_run_fixture.h"

namespace win16::test {
namespace {

using controls::EditModel;

// One step on a model: what it does and the text, selection and flag after it.
struct Step {
    const char* name;
    // Runs on the model as the step before left it, so a row moved or inserted changes what the
    // later rows start from.
    std::function<void(EditModel&)> act;
    std::string text;
    std::size_t start, end;  // selection; equal for a bare caret
    bool modified;
};

TEST(EditModel, KeysMoveTheCaretSelectAndEditInOrder) {
    EditModel m;
    m.setText("abcdef");
    const std::vector<Step> steps = {
        {"set text: caret home, unmodified", [](EditModel&) {}, "abcdef", 0, 0, false},
        {"right twice",
         [](EditModel& e) {
             // The argument tells whether the selection is extended: false moves a bare caret,
             // true keeps the other end fixed, as in the shift+end row that turns 2,2 into 2,6.
             e.right(false);
             e.right(false);
         },
         "abcdef", 2, 2, false},
        {"shift+end", [](EditModel& e) { e.end(true); }, "abcdef", 2, 6, false},
        {"type over the selection", [](EditModel& e) { e.type("X"); }, "abX", 3, 3, true},
        {"home", [](EditModel& e) { e.home(false); }, "abX", 0, 0, true},
        {"backspace at the start", [](EditModel& e) { e.backspace(); }, "abX", 0, 0, true},
        {"delete", [](EditModel& e) { e.deleteForward(); }, "bX", 0, 0, true},
        {"end, backspace",
         [](EditModel& e) {
             e.end(false);
             e.backspace();
         },
         "b", 1, 1, true},
        {"delete at the end", [](EditModel& e) { e.deleteForward(); }, "b", 1, 1, true},
        {"shift+left, left collapses to the start",
         [](EditModel& e) {
             // From the caret at 1 this selects "b" as 0 to 1; the plain left that follows drops
             // the selection and leaves the caret at its start.
             e.left(true);
             e.left(false);
         },
         "b", 0, 0, true},
        {"select all then delete",
         [](EditModel& e) {
             // The end lies far past the one-character text, so it has to be brought back to the
             // text's length before the delete.
             e.select(0, 0xFFFF);
             e.deleteForward();
         },
         "", 0, 0, true},
    };
    for (const Step& s : steps) {
        s.act(m);
        EXPECT_EQ(m.text(), s.text) << s.name;
        EXPECT_EQ(m.selectionStart(), s.start) << s.name;
        EXPECT_EQ(m.selectionEnd(), s.end) << s.name;
        // Typing "X" sets the flag and it stays set, even through steps that change nothing such
        // as backspace at the start.
        EXPECT_EQ(m.modified(), s.modified) << s.name;
    }
}

TEST(EditModel, TheLimitCountsBytesAndKeepsCharactersWhole) {
    EditModel m;
    m.setLimit(5);
    EXPECT_TRUE(m.type("abcd"));
    // Four of the five bytes are used, so the character is refused whole and the call reports that
    // nothing went in.
    EXPECT_FALSE(m.type("\xC3\xA9"));  // é is two bytes: one would split it
    EXPECT_EQ(m.text(), "abcd");
    // Room for one byte is left: "x" goes in, "yz" does not, and a partial insert still counts as
    // success.
    EXPECT_TRUE(m.type("xyz"));
    EXPECT_EQ(m.text(), "abcdx");
    m.setText("\xC3\xA9t\xC3\xA9");  // SetDlgItemText is not cut to the limit
    EXPECT_EQ(m.text().size(), 5u);
    // The characters start at bytes 0, 2 and 3 and the text ends at 5, so one step left from the
    // end lands on 3.
    m.end(false);
    m.left(false);
    EXPECT_EQ(m.caret(), 3u) << "one character back is two bytes";
    // Byte 1 is the second half of the first character and goes back to 0; byte 4 is the second
    // half of the last and goes back to 3.
    m.select(1, 4);  // inside characters: snapped to their starts
    EXPECT_EQ(m.selectionStart(), 0u);
    EXPECT_EQ(m.selectionEnd(), 3u);
    // Zero does not forbid typing; it selects the largest limit.
    m.setLimit(0);
    EXPECT_EQ(m.limit(), EditModel::kMaxLimit);
}

TEST(EditModel, AFieldThatDoesNotScrollStopsTypingWhereItIsFull) {
    EditModel m;
    // The predicate judges the whole text as it would be after the insertion, not the typed piece:
    // "abc" passes with 3 bytes and "abcd" fails with 4. That is why a lone "d" is refused
    // afterwards.
    auto fits = [](const std::string& next) { return next.size() <= 3; };
    EXPECT_TRUE(m.type("abcdef", fits));
    EXPECT_EQ(m.text(), "abc");
    EXPECT_FALSE(m.type("d", fits));
}

TEST(EditModel, PasteTakesTheFirstLineWithoutControlsOrBrokenCharactersUpToTheLimit) {
    struct Case {
        const char* name;
        std::string clipboard;
        // Counts the bytes of the whole text, including the "a" and "c" that stay around the
        // pasted part.
        std::size_t limit;
        std::string text;  // after pasting over "b" selected in "abc"
    };
    // With limit 5, "a" and "c" take two bytes and leave three for "123". With limit 4, two are
    // left: "1" takes one, and the two-byte character no longer fits. Some literals are split in
    // pieces because a hex escape takes in all hex digits after it, so "\x01b" would be one
    // character instead of a control followed by "b".
    const std::vector<Case> cases = {
        {"plain", "xyz", 100, "axyzc"},
        {"stops at a line feed", "one\ntwo", 100, "aonec"},
        {"stops at a carriage return", "one\r\ntwo", 100, "aonec"},
        {"drops tabs and other controls",
         "t\ta\x01"
         "b\x7F",
         100, "atabc"},
        {"drops C1 controls, keeps other characters", "\xC2\x85\xC3\xA9", 100,
         "a\xC3\xA9"
         "c"},
        {"drops malformed UTF-8",
         "\xC3"
         "x\xA9"
         "y\xE2\x82",
         100, "axyc"},
        {"cut to the limit", "123456", 5, "a123c"},
        {"never splits a character at the limit", "1\xC3\xA9", 4, "a1c"},
        {"a line break first pastes nothing over the selection", "\nabc", 100, "ac"},
    };
    for (const Case& c : cases) {
        EditModel m;
        m.setLimit(c.limit);
        m.setText("abc");
        m.select(1, 2);
        // Pasting removes the selection even when the clipboard gives no usable text. A leading
        // line feed therefore turns "abc" into "ac", and that counts as a modification.
        m.paste(c.clipboard);
        EXPECT_EQ(m.text(), c.text) << c.name;
        EXPECT_LE(m.text().size(), c.limit) << c.name;
        EXPECT_FALSE(m.hasSelection()) << c.name;
        EXPECT_TRUE(m.modified()) << c.name;
    }
    EditModel empty;
    EXPECT_FALSE(empty.paste("\r\n")) << "nothing to paste and no selection: no change";
    EXPECT_FALSE(empty.modified());
}

TEST(EditModel, CutRemovesOnlyASelectionAndSetsTheModifiedFlag) {
    EditModel m;
    m.setText("hello");
    EXPECT_FALSE(m.cut());
    EXPECT_FALSE(m.modified()) << "no selection: nothing cut, nothing changed";
    // The end is exclusive: 1 to 3 of "hello" is "el", and the caret stays at 1 after the cut.
    m.select(1, 3);
    // cut() returns only whether something was removed, so the text has to be fetched before it.
    EXPECT_EQ(m.selectedText(), "el");
    EXPECT_TRUE(m.cut());
    EXPECT_EQ(m.text(), "hlo");
    EXPECT_EQ(m.caret(), 1u);
    EXPECT_TRUE(m.modified());
}

// --- The edit control in a running dialog -------------------------------------------------

class EditRun : public DialogRun {
  protected:
    // Extends the script in the constructor, before a test body runs, so each test can still
    // change it ahead of start(). Item 104 goes to the end of the template and so comes last in
    // the tab order.
    EditRun() {
        // Edits: 101 scrolls sideways (the sample's), 104 does not and is narrow.
        script.tmpl.items.push_back(item("EDIT", "", 104, 120, 40, 30, 12, WS_BORDER | WS_TABSTOP));
        // Only observes the OK command: it returns FALSE even after recording, so the command
        // still counts as unhandled.
        script.handler = [this](HWND h, UINT msg, WPARAM wParam, LPARAM) -> BOOL {
            if (msg == WM_COMMAND && wParam == 10) {
                modifiedAtOk = static_cast<int>(SendDlgItemMessage(h, 101, EM_GETMODIFY, 0, 0));
                // Small on purpose: it has room for seven characters and the terminating zero, so
                // a longer text shows truncation. The returned count leaves out the zero.
                char buffer[8];
                copiedAtOk = GetDlgItemText(h, 101, buffer, sizeof buffer);
                shortCopy = buffer;
            }
            return FALSE;
        };
    }
    // Control has to be down before the key arrives and up again afterwards, or later keys in the
    // test would be taken as shortcuts too.
    void withControl(unsigned key) {
        keyEvent(EventKind::KeyDown, VK_CONTROL);
        run->key(key);
        keyEvent(EventKind::KeyUp, VK_CONTROL);
    }

    // A value that neither the flag nor a text length can have, so a test notices when OK was not
    // received.
    int modifiedAtOk = -1;
    int copiedAtOk = -1;
    std::string shortCopy;
};

TEST_F(EditRun, TypingReplacesTheSelectionKeepsTheLimitAndSetsTheModifiedFlag) {
    script.onInit = [](HWND h) {
        SendDlgItemMessage(h, 101, EM_LIMITTEXT, 8, 0);
        SetDlgItemText(h, 101, "old");
    };
    start();
    EXPECT_EQ(SendMessage(control(101), EM_GETMODIFY, 0, 0), FALSE) << "set text is unmodified";
    type("hello world");  // replaces the selected "old", then stops at 8 characters
    EXPECT_EQ(textOf(101), "hello wo");
    EXPECT_EQ(SendMessage(control(101), EM_GETMODIFY, 0, 0), TRUE);
    // Home and Delete turn "hello wo" into "ello wo"; Shift with two rights selects "el", and
    // Backspace leaves "lo wo".
    run->key(VK_HOME);
    run->key(VK_DELETE);
    shiftDown();
    run->key(VK_RIGHT);
    run->key(VK_RIGHT);
    shiftUp();
    run->key(VK_BACK);
    EXPECT_EQ(textOf(101), "lo wo");
    // Enter presses the default button 10, whose command makes the fixture's handler take its
    // readings.
    run->key(VK_RETURN);
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(modifiedAtOk, TRUE);
    EXPECT_EQ(copiedAtOk, 5);
    EXPECT_EQ(shortCopy, "lo wo");
}

TEST_F(EditRun, GetDlgItemTextStopsAtTheBufferSize) {
    script.onInit = [](HWND h) { SetDlgItemText(h, 101, "C:\\TOOLS\\EDIT.EXE"); };
    start();
    run->key(VK_RETURN);
    EXPECT_EQ(finish(), 0);
    // Seven characters fit the eight-byte buffer, "C:\TOOL", and the count is of what was copied,
    // not of the full text.
    EXPECT_EQ(copiedAtOk, 7);
    EXPECT_EQ(shortCopy, "C:\\TOOL");
    EXPECT_EQ(modifiedAtOk, FALSE);
}

TEST_F(EditRun, EmSetSelWithEndFFFFSelectsAllAndTheMouseSelectsByDragging) {
    script.onInit = [](HWND h) {
        SetDlgItemText(h, 101, "abcdef");
        SendDlgItemMessage(h, 101, EM_SETSEL, 0, MAKELPARAM(2, 4));
    };
    // Returning FALSE with the focus set by hand keeps the 2 to 4 selection; focus given by the
    // dialog itself would select the whole text.
    script.initResult = FALSE;
    script.focusInInit = 101;
    start();
    // The reply packs the start in the low word and the end in the high word.
    EXPECT_EQ(SendMessage(control(101), EM_GETSEL, 0, 0), MAKELPARAM(2, 4));
    const Rect field = screenRect(control(101));
    // The press fixes one end of the selection at 0, and the move carries the other to 6 while the
    // button is still down.
    run->press(field.left + 3, field.top + 6);  // before the first character
    run->move(field.right - 3, field.top + 6);  // past the last
    run->release(field.right - 3, field.top + 6);
    EXPECT_EQ(SendMessage(control(101), EM_GETSEL, 0, 0), MAKELPARAM(0, 6));
    type("z");
    EXPECT_EQ(textOf(101), "z");
    run->key(VK_RETURN);
    EXPECT_EQ(finish(), 0);
}

TEST_F(EditRun, CtrlCCopiesAndCtrlVPastesIntoAnotherFieldAtTheCaret) {
    script.tmpl.items.push_back(
        item("EDIT", "ab", 105, 10, 60, 60, 12, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP));
    start();
    clickOn(101);
    // Selects "tar" inside "start"; the end is exclusive.
    SendMessage(control(101), EM_SETSEL, 0, MAKELPARAM(1, 4));
    withControl('C');
    EXPECT_EQ(Platform::current().backend().clipboardText({}), std::optional<std::string>("tar"));
    EXPECT_EQ(textOf(101), "start");
    EXPECT_EQ(SendMessage(control(101), EM_GETMODIFY, 0, 0), FALSE) << "copying is no change";

    clickOn(105);
    // Puts the caret after "ab" whatever place the click chose, so the paste appends.
    run->key(VK_END);
    withControl('V');
    EXPECT_EQ(textOf(105), "abtar");
    EXPECT_EQ(SendMessage(control(105), EM_GETMODIFY, 0, 0), TRUE);
    // Selects "ab" of "abtar"; "tar" replaces it to give "tartar", with the caret after the pasted
    // part at 3.
    SendMessage(control(105), EM_SETSEL, 0, MAKELPARAM(0, 2));
    shiftDown();
    run->key(VK_INSERT);  // the older paste, over the selection
    shiftUp();
    EXPECT_EQ(textOf(105), "tartar");
    EXPECT_EQ(SendMessage(control(105), EM_GETSEL, 0, 0), MAKELPARAM(3, 3));
    run->key(VK_RETURN);
    EXPECT_EQ(finish(), 0);
}

TEST_F(EditRun, PasteKeepsTheLimitAndTheFirstLineAndCutSetsTheModifiedFlag) {
    script.onInit = [](HWND h) {
        SendDlgItemMessage(h, 101, EM_LIMITTEXT, 8, 0);
        SetDlgItemText(h, 101, "abc");
    };
    start();
    clickOn(101);
    run->key(VK_END);
    // Three of the eight places are taken by "abc", so five digits go in.
    Platform::current().backend().setClipboardText("12345678\nsecond line");
    withControl('V');
    EXPECT_EQ(textOf(101), "abc12345") << "cut at the limit of 8, the line break never reached";
    Platform::current().backend().setClipboardText("x\r\ny");
    SendMessage(control(101), EM_SETSEL, 0, MAKELPARAM(0, 3));
    withControl('V');
    EXPECT_EQ(textOf(101), "x12345") << "only the first line replaces the selection";

    // Clears the flag the pastes have set, so that the cut alone accounts for the TRUE below.
    SendMessage(control(101), EM_SETMODIFY, FALSE, 0);
    // Selects "12" in "x12345", which leaves "x345" and puts "12" on the clipboard.
    SendMessage(control(101), EM_SETSEL, 0, MAKELPARAM(1, 3));
    withControl('X');
    EXPECT_EQ(textOf(101), "x345");
    EXPECT_EQ(Platform::current().backend().clipboardText({}), std::optional<std::string>("12"));
    EXPECT_EQ(SendMessage(control(101), EM_GETMODIFY, 0, 0), TRUE);
    SendMessage(control(101), EM_SETSEL, 0, MAKELPARAM(0, 1));
    shiftDown();
    run->key(VK_DELETE);  // the older cut
    shiftUp();
    EXPECT_EQ(textOf(101), "345");
    EXPECT_EQ(Platform::current().backend().clipboardText({}), std::optional<std::string>("x"));
    run->key(VK_RETURN);
    EXPECT_EQ(finish(), 0);
}

TEST_F(EditRun, AScrollingFieldTakesTextPastItsWidthAndANonScrollingOneStops) {
    start();
    const std::string longText(60, 'w');
    // The field opens with its text selected; without this, typing would replace "start" instead
    // of adding to it.
    run->key(VK_END);
    type(longText);
    EXPECT_EQ(textOf(101), "start" + longText);
    // The end of the text is in view: the field's right part shows dark text pixels.
    const Rect field = screenRect(control(101));
    const Bitmap screen = run->screen();
    // Counts pixels whose low colour byte is under 100 in a strip near the right edge, inset to
    // keep the border out. The bound is loose so that it does not depend on exact letter shapes.
    int dark = 0;
    for (int y = field.top + 2; y < field.bottom - 2; ++y)
        for (int x = field.right - 40; x < field.right - 4; ++x)
            dark += (screen.at(x, y) & 0xFF) < 100;
    EXPECT_GT(dark, 10);

    for (int i = 0; i < 4; ++i) run->key(VK_TAB);  // 102, 11, 10, then 104
    ASSERT_EQ(GetFocus(), control(104));
    type(longText);
    // How many letters fit depends on the font, so the count is only bounded from both sides.
    const std::size_t kept = textOf(104).size();
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, 20u) << "a 60-pixel field holds only a few w";
    run->key(VK_RETURN);
    EXPECT_EQ(finish(), 0);
}

// --- Numbers in dialog items -----------------------------------------------------------------

TEST_F(DialogRun, GetDlgItemIntReadsSixteenBitNumbersSignedOrUnsigned) {
    struct Case {
        const char* text;
        bool isSigned;
        bool translated;
        int value;
    };
    // Unsigned runs from 0 to 65535 and signed from -32768 to 32767; one step outside fails with
    // value 0. Blanks around the digits are accepted, but not between them, and neither is a plus
    // sign.
    const std::vector<Case> cases = {
        {"0", false, true, 0},          {"15", false, true, 15},
        {"65535", false, true, 65535},  {"65536", false, false, 0},
        {"-5", false, false, 0},        {"abc", false, false, 0},
        {"", false, false, 0},          {"12a", false, false, 0},
        {" 42 ", false, true, 42},      {"4 2", false, false, 0},
        {"-25536", false, false, 0},    {"-25536", true, true, -25536},
        {"-32768", true, true, -32768}, {"32767", true, true, 32767},
        {"32768", true, false, 0},      {"-32769", true, false, 0},
        {"-", true, false, 0},          {"--5", true, false, 0},
        {"+5", true, false, 0},         {"99999999999999999999", false, false, 0},
    };
    struct Got {
        BOOL translated;
        int value;
    };
    std::vector<Got> got;
    std::vector<std::string> shown;
    script.onInit = [&](HWND h) {
        for (const Case& c : cases) {
            SetDlgItemText(h, 101, c.text);
            // Neither TRUE nor FALSE, so a call that leaves the flag unwritten is noticed.
            BOOL ok = 7;
            const int v = static_cast<int>(GetDlgItemInt(h, 101, &ok, c.isSigned));
            got.push_back({ok, v});
        }
        // The same 16 bits are shown either way: -25536 unsigned is 65536 - 25536 = 40000, 40000
        // signed is 40000 - 65536 = -25536, and -1 unsigned is 65535.
        const std::vector<std::pair<int, BOOL>> numbers = {
            {-25536, TRUE}, {-25536, FALSE}, {40000, TRUE}, {76, TRUE}, {-1, FALSE}};
        for (auto [n, isSigned] : numbers) {
            SetDlgItemInt(h, 101, static_cast<UINT>(n), isSigned);
            char buffer[16];
            GetDlgItemText(h, 101, buffer, sizeof buffer);
            shown.emplace_back(buffer);
        }
        BOOL ok = 7;
        got.push_back({ok, static_cast<int>(GetDlgItemInt(h, 999, &ok, FALSE))});
        // The braces above copy the flag before the call has written it, so the real result is
        // stored here.
        got.back().translated = ok;
    };
    start();
    // One entry more than the cases, for the item that does not exist; the loop below indexes by
    // case and needs this to hold.
    ASSERT_EQ(got.size(), cases.size() + 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(got[i].translated, cases[i].translated ? TRUE : FALSE) << cases[i].text;
        EXPECT_EQ(got[i].value, cases[i].value) << cases[i].text;
    }
    EXPECT_EQ(got.back().translated, FALSE) << "no such item";
    EXPECT_EQ(shown, (std::vector<std::string>{"-25536", "40000", "-25536", "76", "65535"}));
    end();
}

}  // namespace
}  // namespace win16::test
