// The edit fields' clipboard on headless sway: the seat's selection, shared with another
// program (the test's own, through the wlr data control) both ways; and a request to end that
// comes while the dock waits for a selection whose owner never answers.
#include <gtest/gtest.h>

#include "dock_input_fixture.h"
#include "test_clipboard.h"

#ifdef PELLAMOR_EXE

namespace e2e {
namespace {

constexpr char kAppOptions[] = "Application Options";

class ClipboardOnSway : public DockInputOnSway {
  protected:
    void SetUp() override {
        DockInputOnSway::SetUp();
        clipboard_ = std::make_unique<TestClipboard>(*client_);
        tool("EDIT.EXE");
    }
    void TearDown() override { clipboard_.reset(); }

    // Application Options of slot 1, whose program field holds C:\TOOLS\EDIT.EXE, with the
    // field's text selected.
    std::optional<SwayWindow> selectTheProgramField() {
        client_->click(slotX(1), kSlotY, BTN_RIGHT);
        std::optional<SwayWindow> options = focusedWindow(kAppOptions);
        if (!options) return std::nullopt;
        clickControl(*options, 77, 15, 20, 6);
        client_->tapKey(KEY_END);
        withKey(KEY_LEFTSHIFT, KEY_HOME);
        return options;
    }
    void withKey(unsigned modifier, unsigned key) {
        client_->pressKey(modifier, true);
        client_->tapKey(key);
        client_->pressKey(modifier, false);
    }
    std::unique_ptr<Dock> startDockWithEdit() {
        return startDock("[Slot 1]\r\nAppName=C:\\TOOLS\\EDIT.EXE\r\n");
    }

    std::unique_ptr<TestClipboard> clipboard_;
};

TEST_F(ClipboardOnSway, TextCopiedInAFieldIsPastedByAnotherProgram) {
    auto dock = startDockWithEdit();
    ASSERT_TRUE(selectTheProgramField()) << "Application Options never came up";
    withKey(KEY_LEFTCTRL, KEY_C);
    std::optional<std::string> pasted;
    EXPECT_TRUE(eventually([&] {
        pasted = clipboard_->text();
        return pasted == "C:\\TOOLS\\EDIT.EXE";
    })) << "the other program pastes "
        << pasted.value_or("nothing");
}

TEST_F(ClipboardOnSway, TextAnotherProgramCopiedIsPastedIntoAField) {
    tool("NOTES.EXE");
    clipboard_->own("C:\\TOOLS\\NOTES.EXE");
    auto dock = startDockWithEdit();
    std::optional<SwayWindow> options = selectTheProgramField();
    ASSERT_TRUE(options) << "Application Options never came up";
    withKey(KEY_LEFTCTRL, KEY_V);
    clickControl(*options, 276, 124, 40, 28);  // OK
    ASSERT_TRUE(closes(kAppOptions));
    EXPECT_EQ(savedAppNames(*dock)[0], "C:\\TOOLS\\NOTES.EXE");
}

// The selection's owner takes the dock's request and never answers: a request to end still
// ends the dock at once, long before it would give the owner up, and it saves.
TEST_F(ClipboardOnSway, ARequestToEndWhileAPasteAwaitsAHungOwnerEndsTheDock) {
    constexpr int kAtOnceMillis = 1000;  // the dock waits 2 s for an owner's text
    clipboard_->ownUnanswered();
    auto dock = startDockWithEdit();
    ASSERT_TRUE(selectTheProgramField()) << "Application Options never came up";
    withKey(KEY_LEFTCTRL, KEY_V);
    ASSERT_TRUE(client_->dispatchUntil([&] { return clipboard_->requests() > 0; }))
        << "the dock never asked for the selection";
    std::optional<long long> took = millisToEnd(*dock);
    ASSERT_TRUE(took) << "the dock did not end with status 0";
    EXPECT_LT(*took, kAtOnceMillis) << "the dock waited for the owner";
    EXPECT_EQ(iniValue(dock->profile(), "Slot 1", "AppName"), "C:\\TOOLS\\EDIT.EXE");
}

}  // namespace
}  // namespace e2e

#endif  // PELLAMOR_EXE
