/*
 * Checks a list box from both sides: the messages a program sends it, and the mouse and keys a
 * user works it with. Each test starts a dialog holding the list, drives it, reads the result back
 * through LB_ messages, window data or screen pixels, and finishes with end(). The style given to
 * startWith decides whether items are sorted and whether the user's changes are notified. Expected
 * scroll positions follow from the number of visible rows, five unless a test asks for another
 * count.
 */
#include "controls/list_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/control_window.h"
#include "dialog_run_fixture.h"

namespace win16::test {
namespace {

constexpr int kList = 301;

// A dialog with one list box of `rows` rows and an OK button.
DialogTemplate listTemplate(LONG style, int rows = 5) {
    // With five rows the list is 90 pixels high. Its one-pixel border at top and bottom leaves 88,
    // which holds five rows of 16 or 17 pixels but not a sixth.
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME;
    t.cx = 200;
    t.cy = 120;
    t.caption = "Lists";
    // 18 pixels a row: exactly `rows` rows whether the font gives rows of 16 or 17 pixels.
    t.items = {item("LISTBOX", "", kList, 10, 10, 100, rows * 9, style | WS_BORDER | WS_TABSTOP),
               item("BUTTON", "OK", 10, 150, 90, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP)};
    return t;
}

class ListBoxRun : public DialogRun {
  protected:
    void startWith(LONG style, std::vector<std::string> items, int rows = 5) {
        script.tmpl = listTemplate(style, rows);
        // The script keeps this lambda after startWith returns, so it holds its own copy of the
        // items; a reference would dangle. It has to be in place before start().
        script.onInit = [items](HWND h) {
            for (const std::string& s : items)
                SendDlgItemMessage(h, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
        };
        start();
    }
    LRESULT send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessage(list(), msg, w, l); }
    HWND list() const { return control(kList); }
    // Asks for the length first and adds one for the terminator: "beta" gives 4, a buffer of 5,
    // and a final size of 4. LB_ERR is negative, so it is clamped to a one-byte buffer and ends as
    // an empty string. A bad index and an empty item therefore look the same here.
    std::string text(int index) {
        std::string out(
            static_cast<std::size_t>(std::max<LRESULT>(0, send(LB_GETTEXTLEN, index))) + 1, '\0');
        const LRESULT n =
            send(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(out.data()));
        out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return out;
    }
    Point rowPoint(int row) const { return rowOf(list(), row); }
    void clickRow(int row) {
        const Point p = rowPoint(row);
        run->click(p.x, p.y);
    }
    std::vector<WORD> notifications() const { return notificationsFrom(kList); }
};

TEST_F(ListBoxRun, MessagesAddReadSelectAndReset) {
    startWith(0, {});
    // The steps share one list and build on each other, so their order matters. Each gives a
    // label, a message, its wParam, its text and the expected result.
    const std::vector<MessageStep> steps = {
        {"empty: no selection", LB_GETCURSEL, 0, nullptr, LB_ERR},
        {"add appends", LB_ADDSTRING, 0, "beta", 0},
        {"add appends again", LB_ADDSTRING, 0, "alpha", 1},
        {"a null text is an empty item", LB_ADDSTRING, 0, nullptr, 2},
        {"count", LB_GETCOUNT, 0, nullptr, 3},
        {"select", LB_SETCURSEL, 1, nullptr, 1},
        {"read it", LB_GETCURSEL, 0, nullptr, 1},
        {"past the end refused", LB_SETCURSEL, 3, nullptr, LB_ERR},
        {"and the selection kept", LB_GETCURSEL, 0, nullptr, 1},
        {"length", LB_GETTEXTLEN, 0, nullptr, 4},
        {"length of a bad index", LB_GETTEXTLEN, 7, nullptr, LB_ERR},
        {"-1 clears (and says LB_ERR)", LB_SETCURSEL, static_cast<WPARAM>(-1), nullptr, LB_ERR},
        {"cleared", LB_GETCURSEL, 0, nullptr, LB_ERR},
        {"reset", LB_RESETCONTENT, 0, nullptr, 0},
        {"reset empties", LB_GETCOUNT, 0, nullptr, 0},
        {"nothing to select", LB_SETCURSEL, 0, nullptr, LB_ERR},
    };
    // The item texts are compared only at the step labelled "count", while the three items are in
    // the list. Renaming that step would silently skip these checks.
    sendSteps(list(), steps, [&](const MessageStep& s) {
        if (std::string(s.what) != "count") return;
        EXPECT_EQ(text(0), "beta");
        EXPECT_EQ(text(1), "alpha");
        EXPECT_EQ(text(2), "");
        // Index 3 is one past the last item. A refused read has to leave the caller's buffer as it
        // was.
        char untouched[4] = "xyz";
        EXPECT_EQ(send(LB_GETTEXT, 3, reinterpret_cast<LPARAM>(untouched)), LB_ERR);
        EXPECT_STREQ(untouched, "xyz");
    });
    EXPECT_TRUE(notifications().empty()) << "the program's own changes notify nothing";
    end();
}

TEST_F(ListBoxRun, SortedListsInsertInOrderIgnoringCaseAndKeepTheSelectedItem) {
    startWith(LBS_SORT, {"delta", "Bravo"});
    // Sorting has already put "Bravo" at 0 and "delta" at 1.
    send(LB_SETCURSEL, 1);  // "delta"
    // Each index is the place at the time of that insertion. "echo" gets 4 because four items are
    // in by then, and "bravo" gets 2 because it goes after its equal "Bravo" at 1.
    const std::vector<std::pair<const char*, LRESULT>> adds = {
        {"charlie", 1}, {"ALPHA", 0}, {"echo", 4}, {"bravo", 2}};
    for (const auto& [item, index] : adds)
        EXPECT_EQ(send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item)), index) << item;
    std::vector<std::string> all;
    for (int i = 0; i < send(LB_GETCOUNT); ++i) all.push_back(text(i));
    EXPECT_EQ(all,
              (std::vector<std::string>{"ALPHA", "Bravo", "bravo", "charlie", "delta", "echo"}));
    // The selection follows the item, not the index: the insertions before "delta" move it from 1
    // to 2, 3 and finally 4.
    EXPECT_EQ(text(static_cast<int>(send(LB_GETCURSEL))), "delta");
    end();
}

TEST_F(ListBoxRun, MouseSelectsAndNotifiesChangesAndDoubleClicks) {
    startWith(LBS_NOTIFY, {"one", "two", "three"});
    clickRow(1);
    EXPECT_EQ(send(LB_GETCURSEL), 1);
    EXPECT_EQ(GetFocus(), list()) << "a click focuses the list";
    EXPECT_EQ(GetCapture(), nullptr) << "the release lets the mouse go";
    // The pause keeps the next click from being paired with this one as a double click.
    run->advanceClock(1000);
    clickRow(1);  // the same item again: no change to report
    run->advanceClock(1000);
    clickRow(4);  // below the last item: the last one
    EXPECT_EQ(send(LB_GETCURSEL), 2);
    run->advanceClock(1000);
    const Point p = rowPoint(0);
    run->doubleClick(p.x, p.y);
    EXPECT_EQ(send(LB_GETCURSEL), 0);
    // The first click, the click below the items and the first press of the double click each
    // change the selection. The repeated click on row 1 adds nothing, and the second press of the
    // pair gives LBN_DBLCLK.
    EXPECT_EQ(notifications(),
              (std::vector<WORD>{LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_DBLCLK}));
    end();
}

TEST_F(ListBoxRun, DraggingWithTheButtonHeldMovesTheSelection) {
    startWith(LBS_NOTIFY, {"one", "two", "three", "four"});
    const Point a = rowPoint(0), b = rowPoint(2);
    run->press(a.x, a.y);
    // Capture keeps the pointer's moves coming to the list while the button is down.
    EXPECT_EQ(GetCapture(), list());
    run->move(b.x, b.y);
    EXPECT_EQ(send(LB_GETCURSEL), 2);
    run->release(b.x, b.y);
    run->move(a.x, a.y);  // the button is up: moving changes nothing
    EXPECT_EQ(send(LB_GETCURSEL), 2);
    // One change comes from the press on row 0 and one from the move straight to row 2. The
    // release and the later move add none.
    EXPECT_EQ(notifications(), (std::vector<WORD>{LBN_SELCHANGE, LBN_SELCHANGE}));
    end();
}

TEST_F(ListBoxRun, WithoutLbsNotifyTheUserChangesNotifyNothing) {
    startWith(0, {"one", "two"});
    clickRow(1);
    // The click has already given the list the focus, so this key reaches it and moves the
    // selection from 1 to 0.
    run->key(VK_UP);
    EXPECT_EQ(send(LB_GETCURSEL), 0);
    EXPECT_TRUE(notifications().empty());
    end();
}

TEST_F(ListBoxRun, KeysMoveTheSelectionAndScrollItIntoView) {
    std::vector<std::string> items;
    for (int i = 0; i < 20; ++i) items.push_back("item " + std::to_string(i));
    // The only item starting with "s"; the others start with "i". Searching again from it must
    // come back to it.
    items[7] = "Special";
    startWith(LBS_NOTIFY, items);
    SetFocus(list());
    run->waitIdle();
    struct Case {
        const char* what;
        WPARAM key;
        std::string text;
        LRESULT selection;
        LRESULT top;
    };
    // Each case starts from the state the previous one left. With 20 items and 5 rows, End puts
    // the top at 20 - 5 = 15. Page Up moves four rows, 19 to 15, which is still in view. Selecting
    // item 7 from top 0 scrolls just far enough to make it the last visible row: 7 - 5 + 1 = 3.
    const std::vector<Case> cases = {
        {"Down from none: the first", VK_DOWN, "", 0, 0},
        {"Up at the top stays", VK_UP, "", 0, 0},
        {"Down", VK_DOWN, "", 1, 0},
        {"End: the last, scrolled into view", VK_END, "", 19, 15},
        {"Down at the end stays", VK_DOWN, "", 19, 15},
        {"Page Up: a page less one row", VK_PRIOR, "", 15, 15},
        {"Home", VK_HOME, "", 0, 0},
        {"Page Down", VK_NEXT, "", 4, 0},
        {"a letter: the next item with it", 'S', "s", 7, 3},
        {"the letter again wraps round to it", 'S', "s", 7, 3},
    };
    for (const Case& c : cases) {
        run->key(c.key, c.text);
        EXPECT_EQ(send(LB_GETCURSEL), c.selection) << c.what;
        EXPECT_EQ(send(LB_GETTOPINDEX), c.top) << c.what;
    }
    // Ten keys, of which three leave the selection alone: Up at the top, Down at the end and the
    // repeated letter.
    EXPECT_EQ(notifications().size(), 7u) << "one per change the user made";
    end();
}

TEST_F(ListBoxRun, AScrollBarAppearsOnlyWhenTheItemsAreMoreThanTheRows) {
    startWith(0, {"one", "two", "three"}, 3);
    // Looks the bar up afresh as the list's first child at each call, and gives null if the list
    // has no window or no child.
    auto scrollBar = [&]() -> const Window* {
        const Window* w = controls::windowOf(list());
        return w && !w->children.empty() ? controls::windowOf(fromValue<HWND>(w->children[0]))
                                         : nullptr;
    };
    ASSERT_NE(scrollBar(), nullptr);
    EXPECT_FALSE(scrollBar()->visible) << "three items fit three rows";
    send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("four"));
    send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("five"));
    run->waitIdle();
    EXPECT_TRUE(scrollBar()->visible);
    // Its lower arrow scrolls one row, and no further than the last row.
    const Rect r = screenRect(list());
    // Steps inside the one-pixel border, to the middle of the bar's width and 8 pixels up from its
    // bottom, which lands on the lower arrow.
    const Point down{r.right - 1 - controls::kListScrollWidth / 2, r.bottom - 1 - 8};
    run->click(down.x, down.y);
    EXPECT_EQ(send(LB_GETTOPINDEX), 1);
    // Five items in three rows leave 5 - 3 = 2 as the largest top index, so the third click has
    // nowhere to go.
    run->click(down.x, down.y);
    run->click(down.x, down.y);
    EXPECT_EQ(send(LB_GETTOPINDEX), 2);
    EXPECT_EQ(send(LB_GETCURSEL), LB_ERR) << "scrolling selects nothing";
    send(LB_RESETCONTENT);
    run->waitIdle();
    EXPECT_FALSE(scrollBar()->visible);
    EXPECT_EQ(send(LB_GETTOPINDEX), 0);
    end();
}

TEST_F(ListBoxRun, TheSelectedRowIsDrawnHighlighted) {
    startWith(0, {"one", "two"});
    send(LB_SETCURSEL, 1);
    run->inject(Event{});  // wakes the loop, which paints
    run->waitIdle();
    const Bitmap screen = run->screen();
    const Rect r = screenRect(list());
    const int rowHeight = controls::listItemHeight();
    // Far right of each row, where no text reaches.
    const int x = r.right - 4;
    // The 1 skips the top border, and half a row reaches the middle of row 0. The next check is
    // one row further down, on the selected item.
    EXPECT_EQ(screen.at(x, r.top + 1 + rowHeight / 2), controls::look::kWindow);
    EXPECT_EQ(screen.at(x, r.top + 1 + rowHeight + rowHeight / 2), controls::look::kSelection);
    EXPECT_EQ(screen.at(x, r.top + 1 + 3 * rowHeight), controls::look::kWindow)
        << "below the items";
    end();
}

}  // namespace
}  // namespace win16::test
