// The dock's dialogs on headless sway, driven by the test's own pointer and keyboard: a
// dialog moved by its caption (the compositor's move, read back from sway's tree), and the
// open-file dialog's drop-down list of file types, a popup of the dialog with a grab.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "dock_input_fixture.h"

#ifdef PELLAMOR_EXE

namespace e2e {
namespace {

constexpr char kMainOptions[] = "Pellamor Main Options";

class DialogOnSway : public DockInputOnSway {
  protected:
    // Main Options, from a right click on the control square, once it has the keyboard.
    std::optional<SwayWindow> openMainOptions() {
        client_->click(slotX(0), kSlotY, BTN_RIGHT);
        return focusedWindow(kMainOptions);
    }
    std::optional<LogicalRect> placeOf(const std::string& title) {
        for (const SwayWindow& w : sway_->windows("pellamor"))
            if (w.title == title) return w.rect;
        return std::nullopt;
    }
    bool comesTo(const std::string& title, const LogicalRect& where) {
        return eventually([&] { return placeOf(title) == where; }, 5000);
    }
    // Presses on the caption of `dialog` and holds the button until sway moves the dialog
    // with the pointer: nudged a pixel at a time until it follows. Where the pointer is then.
    std::optional<std::pair<int, int>> holdCaption(const SwayWindow& dialog) {
        int x = dialog.rect.x + 60, y = dialog.rect.y + 10;
        client_->movePointer(x, y);
        client_->pressButton(BTN_LEFT, true);
        bool follows = eventually([&] {
            client_->movePointer(++x, y);
            return placeOf(dialog.title) != dialog.rect;
        });
        if (!follows) return std::nullopt;
        return std::pair{x, y};
    }
    // A click on Main Options' "Always On Top" box, once the dialog shows it changed: the
    // dock has handled all input before it. The output shows the cursor, kept off the box.
    bool toggleAlwaysOnTop(const SwayWindow& dialog) {
        const std::pair<int, int> box = controlPoint(dialog, 11, 77, 6, 10);
        const int x = box.first, y = box.second;
        client_->movePointer(5, 5);
        const std::uint32_t was = client_->capture("HEADLESS-1").at(x, y);
        client_->click(x, y);
        client_->movePointer(5, 5);
        return eventually([&] { return client_->capture("HEADLESS-1").at(x, y) != was; });
    }
    // Whether a tip shows after the pointer came to rest on slot 1.
    bool tipShowsOnSlotOne() {
        client_->glidePointer(400, 300, slotX(1), kSlotY - 10);
        return eventually([&] {
            Screenshot shot = client_->capture("HEADLESS-1");
            return std::find(shot.pixels.begin(), shot.pixels.end(), kTipFace) != shot.pixels.end();
        });
    }
    std::unique_ptr<Dock> startDockWithASlot() {
        return startDock("[Slot 1]\r\nAppName=" + test_support::zDrive(RECORD_LAUNCH_PATH) +
                         "\r\n");
    }

    static constexpr std::uint32_t kTipFace = 0xFFFFE1;
};

// A press on the caption hands the move to sway: the dialog follows the pointer while the
// button is held and stays where it was let go; the dialog then works where it went.
TEST_F(DialogOnSway, ADialogDraggedByItsCaptionMovesWithThePointer) {
    auto dock = startDockWithASlot();
    std::optional<SwayWindow> dialog = openMainOptions();
    ASSERT_TRUE(dialog) << "Main Options never came up with the keyboard";
    std::optional<std::pair<int, int>> held = holdCaption(*dialog);
    ASSERT_TRUE(held) << "the dialog never followed the pointer";
    auto [x, y] = *held;
    const LogicalRect from = *placeOf(kMainOptions);
    client_->glidePointer(x, y, x - 150, y - 90);
    const LogicalRect to{from.x - 150, from.y - 90, from.width, from.height};
    EXPECT_TRUE(comesTo(kMainOptions, to))
        << "it lies at " << placeOf(kMainOptions)->x << ", " << placeOf(kMainOptions)->y;
    client_->pressButton(BTN_LEFT, false);
    client_->glidePointer(x - 150, y - 90, x - 100, y - 40);
    dialog->rect = to;
    EXPECT_TRUE(toggleAlwaysOnTop(*dialog)) << "its box does not answer where it went";
    EXPECT_EQ(placeOf(kMainOptions), to) << "the pointer moves it no more";
    clickControl(*dialog, 169, 51, 38, 14);  // Cancel
    EXPECT_TRUE(closes(kMainOptions)) << "Cancel did not close it where it went";
}

// A press on the caption let go where it was pressed moves nothing.
TEST_F(DialogOnSway, APressOnTheCaptionLetGoWithoutMovingMovesNothing) {
    auto dock = startDockWithASlot();
    std::optional<SwayWindow> dialog = openMainOptions();
    ASSERT_TRUE(dialog) << "Main Options never came up with the keyboard";
    client_->click(dialog->rect.x + 60, dialog->rect.y + 10);
    EXPECT_TRUE(toggleAlwaysOnTop(*dialog)) << "its box does not answer";
    EXPECT_EQ(placeOf(kMainOptions), dialog->rect);
    clickControl(*dialog, 169, 51, 38, 14);  // Cancel
    EXPECT_TRUE(closes(kMainOptions));
}

// The release that ends sway's move never reaches the dock: no button is held for it after,
// so a tip shows once the dialog is gone (a held button keeps tips away).
TEST_F(DialogOnSway, AfterTheCompositorsMoveNoButtonIsHeld) {
    auto dock = startDockWithASlot();
    std::optional<SwayWindow> dialog = openMainOptions();
    ASSERT_TRUE(dialog) << "Main Options never came up with the keyboard";
    std::optional<std::pair<int, int>> held = holdCaption(*dialog);
    ASSERT_TRUE(held) << "the dialog never followed the pointer";
    client_->glidePointer(held->first, held->second, held->first - 40, held->second - 40);
    client_->pressButton(BTN_LEFT, false);
    client_->tapKey(KEY_ESC);
    ASSERT_TRUE(closes(kMainOptions)) << "Escape left the dialog up";
    EXPECT_TRUE(tipShowsOnSlotOne()) << "no tip: the dock still holds the button";
}

struct DropDownCase {
    const char* name;
    enum { PickBatchFiles, ClickTheDesktop, ClickTheDialog, PressEscape } action;
    const char* saved;  // slot 1's program, the first file listed once the list is closed
};

class DropDownOnSway : public DialogOnSway, public testing::WithParamInterface<DropDownCase> {};

constexpr char kSelectAFile[] = "Select a File";

// The "List Files of Type" combo of the open-file dialog (Application Options' Browse): a
// press drops its list as a popup of the dialog, below the field. A click on an entry picks
// that type, and the file list shows its files. The list holds the pointer while it is down:
// a click anywhere else, on the desktop too, closes it and picks nothing, as Escape does;
// the dialog stays, and lists the files of the type it had.
TEST_P(DropDownOnSway, TheFileTypeListDropsDownAndPicksOrCloses) {
    const DropDownCase& c = GetParam();
    const fs::path apps = home_.path() / "apps";
    fs::create_directories(apps);
    std::ofstream(apps / "prog.exe") << "MZ";
    std::ofstream(apps / "tool.bat") << "@echo off\r\n";
    auto dock = startDock("[Slot 1]\r\nAppName=C:\\apps\\prog.exe\r\nStartState=2\r\n");
    client_->click(slotX(1), kSlotY, BTN_RIGHT);
    std::optional<SwayWindow> options = focusedWindow("Application Options");
    ASSERT_TRUE(options) << "Application Options never came up";
    clickControl(*options, 229, 13, 18, 7);  // "Browse"
    std::optional<SwayWindow> browse = focusedWindow(kSelectAFile);
    ASSERT_TRUE(browse) << "the open-file dialog never came up";

    // The list shows below the field, where the output showed the dialog before: the longest
    // run of changed pixels in a column under the field, clear of the pointer's cursor.
    const std::pair<int, int> field = controlPoint(*browse, 6, 114, 90, 10);
    const int fieldX = field.first, fieldY = field.second;
    const int column = fieldX + 40;
    const Screenshot before = client_->capture("HEADLESS-1");
    client_->click(fieldX, fieldY);
    int listTop = 0, listBottom = 0;
    ASSERT_TRUE(eventually([&] {
        Screenshot shot = client_->capture("HEADLESS-1");
        listTop = listBottom = 0;
        for (int y = fieldY, from = -1; y <= shot.height; ++y) {
            bool changed = y < shot.height && shot.at(column, y) != before.at(column, y);
            if (changed && from < 0) from = y;
            if (!changed && from >= 0) {
                if (y - from > listBottom - listTop) listTop = from, listBottom = y;
                from = -1;
            }
        }
        return listBottom - listTop > 40;
    })) << "the press dropped no list";
    EXPECT_GT(listTop, fieldY) << "below the field";
    EXPECT_LT(listTop, fieldY + 20) << "right below the field";
    auto listShows = [&] {
        return client_->capture("HEADLESS-1").at(column, (listTop + listBottom) / 2) !=
               before.at(column, (listTop + listBottom) / 2);
    };

    switch (c.action) {
        case DropDownCase::PickBatchFiles: {
            // "Programs", four types of program files and "All Files (*.*)", every row shown:
            // "Batch Files (*.BAT)" is the third.
            constexpr int kTypes = 6, kBatchRow = 2;
            const int row = (listBottom - listTop - 2) / kTypes;
            client_->click(fieldX, listTop + 1 + kBatchRow * row + row / 2);
            break;
        }
        case DropDownCase::ClickTheDesktop:
            client_->click(5, 5);
            break;
        case DropDownCase::ClickTheDialog:
            client_->click(browse->rect.x + 60, browse->rect.y + 10);
            break;
        case DropDownCase::PressEscape:
            client_->tapKey(KEY_ESC);
            break;
    }
    EXPECT_TRUE(eventually([&] { return !listShows(); })) << "the list stayed down";
    // (A click on the desktop takes the keyboard from the dialog too; the next gives it back.)
    clickControl(*browse, 6, 32, 90, 12);  // the first file listed
    ASSERT_TRUE(focusedWindow(kSelectAFile)) << "the open-file dialog went with the list";
    client_->tapKey(KEY_ENTER);
    ASSERT_TRUE(closes(kSelectAFile));
    clickControl(*options, 276, 124, 40, 28);  // OK
    ASSERT_TRUE(closes("Application Options"));
    std::string saved = savedAppNames(*dock)[0];
    std::transform(saved.begin(), saved.end(), saved.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    EXPECT_EQ(saved, c.saved);
}

INSTANTIATE_TEST_SUITE_P(
    Closing, DropDownOnSway,
    testing::Values(
        DropDownCase{"AClickOnAnEntryPicksIt", DropDownCase::PickBatchFiles, "c:\\apps\\tool.bat"},
        DropDownCase{"AClickOnTheDesktopPicksNothing", DropDownCase::ClickTheDesktop,
                     "c:\\apps\\prog.exe"},
        DropDownCase{"AClickElsewhereOnTheDialogPicksNothing", DropDownCase::ClickTheDialog,
                     "c:\\apps\\prog.exe"},
        DropDownCase{"EscapePicksNothing", DropDownCase::PressEscape, "c:\\apps\\prog.exe"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e

#endif  // PELLAMOR_EXE
