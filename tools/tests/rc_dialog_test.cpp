/*
 * Runs short scripts through the whole Compiler and parses the resulting bytes back into a
 * template, so that lexer, dialog reader and serializer are checked together. Each test calls
 * compile() first, which leaves its Compiler in the fixture for only() to look into. Good scripts
 * are compared item by item, bad ones by the exact error text with its line.
 */
#include <gtest/gtest.h>

#include "bwcc_styles.h"
#include "dialog_template.h"
#include "rc_compiler.h"
#include "temp_dir.h"

namespace rc {
namespace {

class RcDialogTest : public testing::Test {
  protected:
    // Compiles `script`; the error after the file name, empty on success.
    std::string compile(const std::string& script) {
        // A new Compiler for each call keeps resources and defines of one script from reaching the
        // next, which the loop over mistakes relies on.
        compiler_ =
            std::make_unique<Compiler>(dir_.write("test.rc", script), std::vector<fs::path>{});
        if (compiler_->compile()) return "";
        const std::string error = compiler_->error();
        // Cuts the temporary folder from the message, leaving "test.rc:2: ...". The cut is at the
        // last slash, so an expected message must not contain one. Without a slash, npos + 1 is 0
        // and the text stays whole.
        return error.substr(error.rfind('/') + 1);
    }

    win16::DialogTemplate only() {
        EXPECT_EQ(compiler_->resources().size(), 1u);
        // at() throws when there is no resource, which ends the test; the EXPECT above would let
        // it run on.
        const Resource& r = compiler_->resources().at(0);
        EXPECT_EQ(r.type, "Dialog");
        auto t = win16::parseTemplate(r.bytes);
        EXPECT_TRUE(t);
        // After a failed parse the test goes on with an empty template, so the comparisons fail
        // instead of reading a missing value.
        return t.value_or(win16::DialogTemplate{});
    }

    test_support::TempDir dir_{"rc-dialog"};
    std::unique_ptr<Compiler> compiler_;
};

TEST_F(RcDialogTest, ADialogWithControlLinesBecomesATemplate) {
    // The class is quoted on most lines and bare for SCROLLBAR, and one style is the plain number
    // 1, so the different ways to write an operand are covered.
    ASSERT_EQ(compile(R"(
chooseicon DIALOG 26, 31, 235, 125
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Select an Icon"
CLASS "BorDlg"
BEGIN
    CONTROL "OK", 10, "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, 192, 90, 39, 31
    CONTROL "", 12, "BorShade", 1, 4, 96, 101, 26
    CONTROL "", -1, "STATIC", SS_GRAYRECT | WS_BORDER, 6, 99, 20, 20
    CONTROL "", 600, "BorBtn", 0x3000 | NOT WS_TABSTOP, 5, 6, 16, 16
    CONTROL "", 300, SCROLLBAR, SBS_HORZ, 149, 113, 25, 9
END
)"),
              "");
    const win16::DialogTemplate t = only();
    EXPECT_EQ(compiler_->resources()[0].name, "CHOOSEICON") << "found without regard to case";
    EXPECT_EQ(t.style, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    // The first and the last of the four numbers are enough to show a shift in their order.
    EXPECT_EQ(t.x, 26);
    EXPECT_EQ(t.cy, 125);
    EXPECT_EQ(t.caption, "Select an Icon");
    EXPECT_EQ(t.className, "BorDlg");
    const LONG base = WS_CHILD | WS_VISIBLE;
    // Fields run class, text, id, x, y, cx, cy, style, while the script puts the text first and
    // the style before the box. In the BorBtn row NOT WS_TABSTOP clears a bit that was not set, so
    // base | 0x3000 remains.
    const std::vector<win16::DialogItem> expected = {
        {"BUTTON", "OK", 10, 192, 90, 39, 31, base | BS_DEFPUSHBUTTON | WS_TABSTOP},
        {"BorShade", "", 12, 4, 96, 101, 26, base | 1},
        {"STATIC", "", -1, 6, 99, 20, 20, base | SS_GRAYRECT | WS_BORDER},
        {"BorBtn", "", 600, 5, 6, 16, 16, base | 0x3000},
        {"SCROLLBAR", "", 300, 149, 113, 25, 9, base | SBS_HORZ},
    };
    EXPECT_EQ(t.items, expected);
}

// Ids and styles from #defines: a define is replaced by its tokens, so one may stand for a
// negative number or for several style terms.
TEST_F(RcDialogTest, DefinedNamesStandForIdsAndStyles) {
    ASSERT_EQ(compile(R"(
#define ID_OK 10
#define ID_NONE -1
#define ICON_CELL BBS_OWNERDRAW | BBS_PARENTNOTIFY
D DIALOG 0, 0, 50, 50
BEGIN
    DEFPUSHBUTTON "OK", ID_OK, 1, 2, 3, 4
    LTEXT "x", ID_NONE, 1, 2, 3, 4
    CONTROL "", 600, "BorBtn", ICON_CELL | NOT WS_TABSTOP, 5, 6, 16, 16
    CONTROL "", 12, "BorShade", BSS_VDIP, 4, 96, 1, 26
END
)"),
              "");
    const win16::DialogTemplate t = only();
    ASSERT_EQ(t.items.size(), 4u);
    EXPECT_EQ(t.items[0].id, 10);
    // ID_NONE expands to two tokens, "-" and "1", which number() joins again.
    EXPECT_EQ(t.items[1].id, -1);
    // ICON_CELL brings its own | between two terms; together they make 0x3000, and the NOT after
    // it still applies.
    EXPECT_EQ(t.items[2].style, WS_CHILD | WS_VISIBLE | 0x3000);
    EXPECT_EQ(t.items[3].style, WS_CHILD | WS_VISIBLE | 3);
}

TEST_F(RcDialogTest, ShortFormsFontAndDefaultStyles) {
    ASSERT_EQ(compile(R"(
MAILOPTIONSDLG DIALOG DISCARDABLE 22, 18, 193, 92
CAPTION "Mail Check Options"
FONT 10, "System"
{
    DEFPUSHBUTTON "OK", 10, 150, 58, 34, 29
    PUSHBUTTON "Cancel", 11, 150, 37, 34, 14
    EDITTEXT 430, 60, 6, 125, 12, ES_AUTOHSCROLL
    LTEXT "Mail Box File : ", -1, 8, 8, 51, 8
    CTEXT "of", -1, 40, 112, 9, 8, NOT WS_GROUP
    AUTOCHECKBOX "Sound for new mail", 432, 8, 40, 76, 10, WS_DISABLED
    ICON "", 211, 10, 101, 16, 16
    LISTBOX 501, 1, 2, 30, 40, LBS_SORT | WS_VSCROLL
}
)"),
              "");
    const win16::DialogTemplate t = only();
    // There is no STYLE line, so the default stays, with WS_CAPTION and DS_SETFONT added by the
    // CAPTION and FONT lines.
    EXPECT_EQ(t.style, WS_POPUP | WS_BORDER | WS_SYSMENU | WS_CAPTION | DS_SETFONT);
    EXPECT_EQ(t.fontName, "System");
    EXPECT_EQ(t.fontSize, 10);
    const LONG base = WS_CHILD | WS_VISIBLE;
    // Given styles add to those of the short form, as with WS_DISABLED beside WS_TABSTOP, except
    // for CTEXT, whose WS_GROUP is removed by NOT.
    const std::vector<win16::DialogItem> expected = {
        {"BUTTON", "OK", 10, 150, 58, 34, 29, base | BS_DEFPUSHBUTTON | WS_TABSTOP},
        {"BUTTON", "Cancel", 11, 150, 37, 34, 14, base | BS_PUSHBUTTON | WS_TABSTOP},
        {"EDIT", "", 430, 60, 6, 125, 12, base | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {"STATIC", "Mail Box File : ", -1, 8, 8, 51, 8, base | SS_LEFT | WS_GROUP},
        {"STATIC", "of", -1, 40, 112, 9, 8, base | SS_CENTER},
        {"BUTTON", "Sound for new mail", 432, 8, 40, 76, 10,
         base | BS_AUTOCHECKBOX | WS_TABSTOP | WS_DISABLED},
        {"STATIC", "", 211, 10, 101, 16, 16, base | SS_ICON},
        {"LISTBOX", "", 501, 1, 2, 30, 40, base | LBS_NOTIFY | WS_BORDER | LBS_SORT | WS_VSCROLL},
    };
    EXPECT_EQ(t.items, expected);
}

TEST_F(RcDialogTest, MistakesAreReportedWithTheirLine) {
    struct Case {
        const char* script;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"D DIALOG 1, 2, 3\nBEGIN\nEND\n", "test.rc:2: expected ',' before 'BEGIN'"},
        {"D DIALOG 1, 2, 3, 4\nSTYLE WS_POPUP | WS_NOSUCH\nBEGIN\nEND\n",
         "test.rc:2: unknown name 'WS_NOSUCH'"},
        {"D DIALOG 1, 2, 3, 4\nBEGIN\n  SLIDER 5, 1, 2, 3, 4\nEND\n",
         "test.rc:3: unknown control 'SLIDER'"},
        {"D DIALOG 1, 2, 3, 4\nBEGIN\n  LTEXT \"a\", 5, 1, 2, 3, 4\n",
         "test.rc:4: DIALOG without END"},
        {"D DIALOG 1, 2, 3, 4\nCAPTION \"open\nBEGIN\nEND\n", "test.rc:2: unterminated string"},
        {"D DIALOG 1, 2, 70000, 4\nBEGIN\nEND\n",
         "test.rc:3: a value of the dialog does not fit its template"},
        {"D DIALOG 1, 2, 3, 4\nBEGIN\nEND\nd DIALOG 1, 2, 3, 4\nBEGIN\nEND\n",
         "test.rc:4: 'd' defined twice"},
    };
    // The script is printed with a mismatch, since all cases share this one line.
    for (const Case& c : cases) EXPECT_EQ(compile(c.script), c.error) << c.script;
}

}  // namespace
}  // namespace rc
