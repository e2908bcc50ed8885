/*
 * Checks the list model on its own, then the list box control that a dialog shows. The first two
 * tests call ListModel directly, with no window, so a failure there lies in the bookkeeping of
 * items, selection and top row. The last test adds a LISTBOX to the sample template before
 * start(), since the dialog is built from the template then, and drives it by clicks and keys. It
 * compares the selection the control reports with the notification codes its parent heard.
 */
#include <gtest/gtest.h>

#include "controls/list_model.h"
#include "dialog_run_fixture.h"
#include "font/font_service.h"

namespace win16::test {
namespace {

using controls::ListModel;

TEST(ListModel, SortedAddsInsertsAndRemovesKeepTheSelectionOnItsItem) {
    ListModel m;
    for (const char* name : {"notepad.exe", "Calc.exe", "write.exe", "clock.exe"})
        m.add(name, true);
    std::vector<std::string> items;
    for (int i = 0; i < m.count(); ++i) items.push_back(*m.item(i));
    EXPECT_EQ(items,
              (std::vector<std::string>{"Calc.exe", "clock.exe", "notepad.exe", "write.exe"}));
    // The selection is kept as an index, so a change above it must shift it. From notepad.exe at
    // 2, the insert at 0 makes it 3, removing row 0 brings it back to 2, and removing row 2 itself
    // leaves -1.
    ASSERT_TRUE(m.select(2));
    EXPECT_EQ(m.insert(0, "a"), 0);
    EXPECT_EQ(m.selection(), 3) << "moved down with its item";
    EXPECT_TRUE(m.remove(0));
    EXPECT_EQ(m.selection(), 2);
    EXPECT_TRUE(m.remove(2));
    EXPECT_EQ(m.selection(), -1) << "its item went";
    EXPECT_FALSE(m.remove(7));
    EXPECT_EQ(m.insert(9, "x"), -1);
    EXPECT_FALSE(m.select(m.count()));
    // Calc.exe, clock.exe and write.exe are left. "W" finds write.exe, so the search compares
    // beginnings without regard to case.
    EXPECT_EQ(m.find(0, "W"), 2);
    EXPECT_EQ(m.find(2, "c"), 0) << "wraps around";
    EXPECT_EQ(m.find(0, "zz"), -1);
}

TEST(ListModel, TheTopRowKeepsTheSelectionInView) {
    ListModel m;
    for (int i = 0; i < 20; ++i) m.add("item " + std::to_string(i), false);
    m.select(12);
    // Row 12 becomes the last of the five rows shown: 12 - 5 + 1 = 8. Row 3 then lies above the
    // top, so the top moves to 3 itself.
    m.showSelection(5);
    EXPECT_EQ(m.top(), 8);
    m.select(3);
    m.showSelection(5);
    EXPECT_EQ(m.top(), 3);
    m.setTop(40, 5);
    EXPECT_EQ(m.top(), 15) << "the last page stays full";
    m.setTop(-3, 5);
    EXPECT_EQ(m.top(), 0);
}

TEST_F(DialogRun, AListBoxSelectsByClickAndKeysAndTellsItsParent) {
    script.tmpl.items.push_back(item("LISTBOX", "", 500, 120, 30, 70, 40,
                                     LBS_NOTIFY | LBS_SORT | WS_BORDER | WS_VSCROLL | WS_TABSTOP));
    std::vector<LRESULT> seen;
    script.onInit = [&](HWND h) {
        for (const char* name : {"delta", "alpha", "charlie", "bravo", "echo", "foxtrot", "golf"})
            SendDlgItemMessage(h, 500, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        seen.push_back(SendDlgItemMessage(h, 500, LB_GETCOUNT, 0, 0));
        seen.push_back(SendDlgItemMessage(h, 500, LB_GETCURSEL, 0, 0));
        seen.push_back(SendDlgItemMessage(h, 500, LB_ADDSTRING, 0, 0));
    };
    std::vector<WORD> codes;
    script.handler = [&](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> BOOL {
        // The upper 32 bits of lParam carry the notification code here, not the upper word of a
        // 32-bit value.
        if (msg == WM_COMMAND && wParam == 500)
            codes.push_back(static_cast<WORD>(static_cast<std::uint64_t>(lParam) >> 32));
        return FALSE;
    };
    start();
    EXPECT_EQ(seen, (std::vector<LRESULT>{7, LB_ERR, LB_ERR}));
    const Rect box = screenRect(control(500));
    // A row is one text line plus a pixel. The click below adds 1 for the border, one whole row
    // and half of the next, which is the middle of index 1.
    const int row = Platform::current().fonts().measure("").lineHeight + 1;
    run->click(box.left + 10, box.top + 1 + row + row / 2);  // the second row
    EXPECT_EQ(SendMessage(control(500), LB_GETCURSEL, 0, 0), 1);
    char text[32] = {};
    SendMessage(control(500), LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "bravo");
    EXPECT_EQ(GetFocus(), control(500));
    run->key(VK_DOWN);
    // Sorted, the items run alpha, bravo, charlie, delta, echo, foxtrot, golf, so the letter F
    // lands on index 5.
    run->key('F', "f");
    EXPECT_EQ(SendMessage(control(500), LB_GETCURSEL, 0, 0), 5);
    EXPECT_GT(SendMessage(control(500), LB_GETTOPINDEX, 0, 0), 0) << "scrolled to show it";
    run->key(VK_END);
    EXPECT_EQ(SendMessage(control(500), LB_GETCURSEL, 0, 0), 6);
    run->key(VK_END);  // no change, no notification
    run->key(VK_HOME);
    EXPECT_EQ(SendMessage(control(500), LB_GETTOPINDEX, 0, 0), 0);
    // Home has already selected row 0, so the double click adds no LBN_SELCHANGE. The five before
    // it come from the click, Down, F, the first End and Home.
    run->doubleClick(box.left + 10, box.top + 1 + row / 2);
    EXPECT_EQ(codes, (std::vector<WORD>{LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE,
                                        LBN_SELCHANGE, LBN_DBLCLK}));
    run->key(VK_RETURN);
    EXPECT_EQ(finish(), 0);
}

}  // namespace
}  // namespace win16::test
