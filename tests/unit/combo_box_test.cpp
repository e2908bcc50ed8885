/*
 * Drives a drop-down list combo box inside a running dialog, by messages, mouse and keys. The
 * fixture builds a dialog around the combo, fills it while the dialog initialises and reads back
 * its choice, its dropped list and the notifications that reached the dialog. The list is a window
 * apart from the combo's field, so the tests look at its visibility, its place and the mouse
 * capture as well as at the choice. Choices made by messages are expected to notify nothing,
 * choices made by the user once for each real change.
 */
#include "controls/combo_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/control_window.h"
#include "controls/list_box.h"
#include "dialog_run_fixture.h"

namespace win16::test {
namespace {

constexpr int kCombo = 401;
constexpr int kEdit = 402;

DialogTemplate comboTemplate(LONG style) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME;
    t.x = 10;
    t.y = 10;
    t.cx = 200;
    t.cy = 120;
    t.caption = "Combos";
    // The combo's height of 60 units is the room for field and dropped list together; the closed
    // field takes its height from the font's row. The edit and the button give the dialog other
    // tab stops.
    t.items = {item("COMBOBOX", "", kCombo, 10, 10, 100, 60, style | CBS_DROPDOWNLIST | WS_TABSTOP),
               item("EDIT", "", kEdit, 10, 80, 60, 12, WS_BORDER | WS_TABSTOP),
               item("BUTTON", "OK", 10, 150, 90, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP)};
    return t;
}

class ComboBoxRun : public DialogRun {
  protected:
    // The template and the init action must be in place before start(), which makes the dialog
    // from them. The action holds its own copy of the items.
    void startWith(LONG style, std::vector<std::string> items) {
        script.tmpl = comboTemplate(style);
        script.onInit = [items](HWND h) {
            for (const std::string& s : items)
                SendDlgItemMessage(h, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
        };
        start();
    }
    LRESULT send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessage(combo(), msg, w, l); }
    HWND combo() const { return control(kCombo); }
    HWND list() const { return controls::comboListOf(combo()); }
    // The list window exists while the combo is closed too, so visibility and not existence tells
    // whether it is dropped.
    bool dropped() const {
        const Window* w = controls::windowOf(list());
        return w && w->visible;
    }
    // The message carries no buffer size, so items read here must be shorter than 64 characters. A
    // negative answer becomes "<err>", which cannot be mistaken for an empty item.
    std::string itemText(int index) {
        char buffer[64] = "";
        if (send(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)) < 0)
            return "<err>";
        return buffer;
    }
    void clickCombo() { clickOn(kCombo); }
    // The middle of row `row` of the dropped list.
    Point listRow(int row) const { return rowOf(list(), row); }
    std::vector<WORD> notifications() const { return notificationsFrom(kCombo); }
};

TEST_F(ComboBoxRun, MessagesActOnTheItemsAndTheChoice) {
    startWith(0, {});
    // The steps build on each other. Adding answers the new item's index, and choosing past the
    // end answers CB_ERR and keeps choice 1. The length 19 is that of item 0, "Executables
    // (*.EXE)", without its final null. A reset drops the items and the choice.
    const std::vector<MessageStep> steps = {
        {"no choice at first", CB_GETCURSEL, 0, nullptr, CB_ERR},
        {"add", CB_ADDSTRING, 0, "Executables (*.EXE)", 0},
        {"add", CB_ADDSTRING, 0, "Icon Files (*.ICO)", 1},
        {"count", CB_GETCOUNT, 0, nullptr, 2},
        {"choose", CB_SETCURSEL, 1, nullptr, 1},
        {"read", CB_GETCURSEL, 0, nullptr, 1},
        {"past the end", CB_SETCURSEL, 2, nullptr, CB_ERR},
        {"kept", CB_GETCURSEL, 0, nullptr, 1},
        {"length", CB_GETLBTEXTLEN, 0, nullptr, 19},
        {"bad index", CB_GETLBTEXTLEN, 5, nullptr, CB_ERR},
        {"reset", CB_RESETCONTENT, 0, nullptr, 0},
        {"empty", CB_GETCOUNT, 0, nullptr, 0},
        {"no choice after a reset", CB_GETCURSEL, 0, nullptr, CB_ERR},
    };
    sendSteps(combo(), steps, [&](const MessageStep& s) {
        // These checks belong to the one step at which both items exist and the second is chosen;
        // later steps empty the list.
        if (std::string(s.what) != "read") return;
        EXPECT_EQ(itemText(0), "Executables (*.EXE)");
        EXPECT_EQ(itemText(2), "<err>");
        char shown[64] = "";
        GetDlgItemText(script.dialog, kCombo, shown, sizeof shown);
        EXPECT_STREQ(shown, "Icon Files (*.ICO)") << "the combo's text is its choice";
    });
    // Everything above was done by messages, even the change of choice, and the dialog hears of
    // none of it.
    EXPECT_TRUE(notifications().empty());
    end();
}

TEST_F(ComboBoxRun, KeepsTheFieldHeightAndDropsTheRestAsItsList) {
    startWith(CBS_SORT, {"b", "a", "c"});
    EXPECT_EQ(itemText(0), "a") << "CBS_SORT sorts the list";
    const Rect field = screenRect(combo());
    // The closed field is one row plus 8 pixels high, whatever height the template gives.
    EXPECT_EQ(field.height(), controls::listItemHeight() + 8);
    EXPECT_FALSE(dropped());
    clickCombo();
    ASSERT_TRUE(dropped());
    const Rect drop = screenRect(list());
    EXPECT_EQ(drop.top, field.bottom) << "right below the field";
    EXPECT_EQ(drop.left, field.left);
    EXPECT_EQ(drop.width(), field.width());
    // Three rows and a one-pixel border above and below; the template's room would allow more.
    EXPECT_EQ(drop.height(), 3 * controls::listItemHeight() + 2) << "no taller than its items";
    // With the capture the list also gets presses outside itself, which it needs in order to close
    // on them. The focus stays with the combo.
    EXPECT_EQ(GetCapture(), list());
    run->key(VK_ESCAPE);  // closes the list, not the dialog
    EXPECT_FALSE(dropped());
    EXPECT_TRUE(IsWindow(script.dialog));
    EXPECT_EQ(GetFocus(), combo());
    end();
}

TEST_F(ComboBoxRun, ChoosingFromTheDroppedListNotifiesOnlyRealChanges) {
    startWith(0, {"zero", "one", "two", "three"});
    // This sets the starting choice silently, so the first click below is notification number 1.
    send(CB_SETCURSEL, 0);
    struct Case {
        const char* what;
        std::function<void()> act;
        LRESULT choice;
        std::size_t notified;
    };
    // The cases run in order on one dialog, and `notified` is the total so far. The first click
    // makes it 1, three cases leave choice and total alone or repeat them, and Enter on row 3
    // makes it 2. Each case opens the list again and must leave it closed.
    const std::vector<Case> cases = {
        {"a click on an item chooses it",
         [this]() {
             const Point p = listRow(2);
             run->click(p.x, p.y);
         },
         2, 1},
        {"the same item again changes nothing",
         [this]() {
             const Point p = listRow(2);
             run->click(p.x, p.y);
         },
         2, 1},
        {"a press outside closes it unchanged",
         [this]() {
             const Point p = listRow(3);
             run->move(p.x, p.y);  // the highlight follows the pointer …
             run->click(5, 5);     // … but nothing is chosen
         },
         2, 1},
        {"arrow keys pick and Enter chooses",
         [this]() {
             // The highlight starts at the current choice, so Down goes from row 2 to row 3.
             run->key(VK_DOWN);
             run->key(VK_RETURN);
         },
         3, 2},
        {"Escape after moving keeps the old choice",
         [this]() {
             run->key(VK_HOME);
             run->key(VK_ESCAPE);
         },
         3, 2},
    };
    for (const Case& c : cases) {
        run->advanceClock(1000);
        clickCombo();
        ASSERT_TRUE(dropped()) << c.what;
        c.act();
        EXPECT_FALSE(dropped()) << c.what;
        EXPECT_EQ(send(CB_GETCURSEL), c.choice) << c.what;
        EXPECT_EQ(notifications().size(), c.notified) << c.what;
        EXPECT_TRUE(IsWindow(script.dialog)) << c.what;
    }
    for (WORD code : notifications()) EXPECT_EQ(code, CBN_SELCHANGE);
    end();
}

TEST_F(ComboBoxRun, KeysChangeTheChoiceOfTheClosedCombo) {
    // A FALSE answer to WM_INITDIALOG leaves the focus where the procedure put it, here on the
    // combo.
    script.initResult = FALSE;
    script.focusInInit = kCombo;
    startWith(0, {"Alpha", "Beta", "Gamma"});
    // From no choice at all, Down picks the first item.
    run->key(VK_DOWN);
    EXPECT_EQ(send(CB_GETCURSEL), 0);
    run->key(VK_END);
    EXPECT_EQ(send(CB_GETCURSEL), 2);
    run->key(VK_DOWN);  // already the last
    // A letter picks the item that begins with it.
    run->key('B', "b");
    EXPECT_EQ(send(CB_GETCURSEL), 1);
    // Down, End and the letter made one change each; the Down at the last item made none and sent
    // nothing.
    EXPECT_EQ(notifications().size(), 3u);
    run->key(VK_F4);
    EXPECT_TRUE(dropped());
    run->key(VK_ESCAPE);
    EXPECT_FALSE(dropped());
    end();
}

TEST_F(ComboBoxRun, ALongDroppedListScrollsAndStaysOpen) {
    std::vector<std::string> items;
    for (int i = 0; i < 12; ++i) items.push_back("item " + std::to_string(i));
    startWith(0, items);
    clickCombo();
    ASSERT_TRUE(dropped());
    const Rect r = screenRect(list());
    // The rest needs a list too short for its 12 items, since only then is there something to
    // scroll.
    ASSERT_LT(r.height(), 12 * controls::listItemHeight()) << "the template limits its height";
    // The lower arrow of its scroll bar, at the bottom right inside the border.
    const Point down{r.right - 1 - controls::kListScrollWidth / 2, r.bottom - 1 - 8};
    run->click(down.x, down.y);
    EXPECT_EQ(SendMessage(list(), LB_GETTOPINDEX, 0, 0), 1);
    EXPECT_TRUE(dropped()) << "scrolling is no choice";
    EXPECT_EQ(GetCapture(), list()) << "the list has the mouse back after the arrow";
    // Rows count from the top of the visible part, so after scrolling by one, row 0 is item 1 and
    // the choice must be 1, not 0.
    const Point first = listRow(0);  // now item 1
    run->click(first.x, first.y);
    EXPECT_FALSE(dropped());
    EXPECT_EQ(send(CB_GETCURSEL), 1);
    EXPECT_EQ(notifications(), std::vector<WORD>{CBN_SELCHANGE});
    end();
}

TEST_F(ComboBoxRun, TheListGoesWithTheDialog) {
    startWith(0, {"one"});
    // The handle is read while the dialog lives, because it is found through the combo. The list
    // was never dropped and must still go when the dialog does.
    const HWND dropList = list();
    ASSERT_TRUE(IsWindow(dropList));
    end();
    EXPECT_FALSE(IsWindow(dropList));
}

}  // namespace
}  // namespace win16::test
