// The dock on headless sway driven as a user would: the test's own pointer clicks and drags
// on it, and another program's window drags files onto it.
#include <gtest/gtest.h>

#include "dock_input_fixture.h"

#ifdef PELLAMOR_EXE

namespace e2e {
namespace {

TEST_F(DockInputOnSway, ADoubleClickOnASlotLaunchesItsProgram) {
    fs::create_directory(home_.path() / "RUN");
    fs::path record = home_.path() / "launch.rec";
    auto dock =
        startDock("[Slot 1]\r\nAppName=" + test_support::zDrive(RECORD_LAUNCH_PATH) +
                      "\r\nCmdLine=-p \"two words\"\r\nRunTimeDir=C:\\RUN\r\nStartState=0\r\n",
                  {{"RECORD_LAUNCH_FILE", record.string()}});
    client_->doubleClick(slotX(1), kSlotY);
    std::optional<test_support::LaunchRecord> launch = waitForLaunch(record);
    ASSERT_TRUE(launch.has_value()) << "the program was not started";
    EXPECT_EQ(launch->directory, fs::canonical(home_.path() / "RUN").string());
    EXPECT_EQ(launch->args(), (std::vector<std::string>{"-p", "two words"}));
}

TEST_F(DockInputOnSway, ASlotDraggedOntoAnotherSwapsThemAndOneDraggedOffGoes) {
    tool("EDIT.EXE");
    tool("NOTES.EXE");
    tool("PAINT.EXE");
    auto dock = startDock(
        "[Slot 1]\r\nAppName=C:\\TOOLS\\EDIT.EXE\r\n[Slot 2]\r\nAppName=C:\\TOOLS\\NOTES.EXE\r\n"
        "[Slot 3]\r\nAppName=C:\\TOOLS\\PAINT.EXE\r\n");
    client_->movePointer(slotX(1), kSlotY);
    client_->pressButton(BTN_LEFT, true);
    client_->glidePointer(slotX(1), kSlotY, slotX(2), kSlotY);
    client_->pressButton(BTN_LEFT, false);
    // The dock saves right after each change of its slots.
    auto saved = [&](int slot) {
        return iniValue(dock->profile(), "Slot " + std::to_string(slot), "AppName").value_or("");
    };
    ASSERT_TRUE(eventually([&] { return saved(1) == "C:\\TOOLS\\NOTES.EXE"; }))
        << "the swap was never saved";
    // Slot 3 dragged up, off the dock, onto the desktop.
    client_->movePointer(slotX(3), kSlotY);
    client_->pressButton(BTN_LEFT, true);
    client_->glidePointer(slotX(3), kSlotY, slotX(3), 200);
    client_->pressButton(BTN_LEFT, false);
    ASSERT_TRUE(eventually([&] { return saved(3).empty(); })) << "the removal was never saved";
    EXPECT_EQ(savedAppNames(*dock),
              (std::vector<std::string>{"C:\\TOOLS\\NOTES.EXE", "C:\\TOOLS\\EDIT.EXE", "", ""}));
}

// The control square's dialog is a window of its own: it comes up with the keyboard, and
// Escape closes it.
TEST_F(DockInputOnSway, ADialogTakesTheKeyboardAndClosesWithEscape) {
    auto dock = startDock("");
    client_->doubleClick(slotX(0), kSlotY);
    std::vector<SwayWindow> shown;
    ASSERT_TRUE(eventually([&] { return !(shown = sway_->windows("pellamor")).empty(); }))
        << "no dialog came up";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Pellamor");
    EXPECT_TRUE(shown[0].floating) << "a dialog keeps its size";
    EXPECT_TRUE(focusedWindow("Pellamor")) << "the dialog never took the keyboard";
    client_->tapKey(KEY_ESC);
    EXPECT_TRUE(eventually([&] { return sway_->windows("pellamor").empty(); }))
        << "Escape left the dialog up";
    EXPECT_TRUE(dock->process().running());
}

// The started program gets the compositor's token for the click, so it may take the focus.
TEST_F(DockInputOnSway, AProgramStartedByAClickGetsAnActivationToken) {
    fs::path script = home_.path() / "TOOLS" / "token";
    std::ofstream(script) << "#!/bin/sh\necho \"$XDG_ACTIVATION_TOKEN\" > \"$HOME/token.txt\"\n";
    fs::permissions(script, fs::perms::owner_all);
    auto dock = startDock("[Slot 1]\r\nAppName=C:\\TOOLS\\TOKEN\r\nStartState=0\r\n",
                          {{"XDG_ACTIVATION_TOKEN", "the-dock-s-own"}});
    client_->doubleClick(slotX(1), kSlotY);
    std::string token;
    EXPECT_TRUE(eventually([&] {
        std::ifstream in(home_.path() / "token.txt");
        return std::getline(in, token) && !token.empty();
    })) << "the program did not run, or got no token";
    EXPECT_NE(token, "the-dock-s-own") << "the dock's own token is not passed on";
}

// Wayland has no global hot keys: the compositor's binding runs "pellamor --slot N", which asks
// the running dock to start slot N as Super+N does.
TEST_F(DockInputOnSway, PellamorSlotOneStartsSlotOneOfTheRunningDock) {
    std::map<std::string, std::string> env = sway_->clientEnvironment();
    env["WIN16_BACKEND"] = "wayland";
    env["HOME"] = home_.str();
    auto ask = [&](const char* slot) {
        Child asking({PELLAMOR_EXE, "--slot", slot}, env, -1, true);
        return asking.wait(5000);
    };
    EXPECT_EQ(ask("1"), 2) << "no dock runs yet";

    fs::path record = home_.path() / "launch.rec";
    auto dock = startDock("[Slot 1]\r\nAppName=" + test_support::zDrive(RECORD_LAUNCH_PATH) +
                              "\r\nCmdLine=from-the-key\r\nStartState=0\r\n",
                          {{"RECORD_LAUNCH_FILE", record.string()}});
    EXPECT_TRUE(eventually([&] {
        return dock->errorOutput().find("pellamor --slot N") != std::string::npos;
    })) << "the dock names --slot: "
        << dock->errorOutput();
    EXPECT_EQ(ask("1"), 0);
    std::optional<test_support::LaunchRecord> launch = waitForLaunch(record);
    ASSERT_TRUE(launch.has_value()) << "slot 1 was not started";
    EXPECT_EQ(launch->args(), (std::vector<std::string>{"from-the-key"}));
    EXPECT_EQ(ask("0"), 2) << "slots count from 1";
}

struct TipCase {
    const char* name;
    int slot;
};

class TipOnSway : public DockInputOnSway, public testing::WithParamInterface<TipCase> {};

// The tip's face colour, inside its one-pixel frame.
constexpr std::uint32_t kTipFace = 0xFFFFE1;

// A tip would show below the pointer, past the bottom of the output: it is slid back on, frame
// and all, at either end of the dock.
TEST_P(TipOnSway, ATipAtEitherEndStaysWhollyOnTheOutput) {
    const int slot = GetParam().slot;
    auto dock = startDock("[Slot " + std::to_string(slot) +
                          "]\r\nAppName=" + test_support::zDrive(RECORD_LAUNCH_PATH) + "\r\n");
    client_->movePointer(400, 300);
    client_->glidePointer(400, 300, slotX(slot), kSlotY - 10);
    LogicalRect face;
    ASSERT_TRUE(eventually([&] {
        Screenshot shot = client_->capture("HEADLESS-1");
        int left = shot.width, top = shot.height, right = -1, bottom = -1;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                if (shot.at(x, y) == kTipFace) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        face = {left, top, right - left + 1, bottom - top + 1};
        return right >= 0 && face.width > 8 && face.height > 8;
    })) << "no tip showed";
    EXPECT_GE(face.x, 1);
    EXPECT_GE(face.y, 1);
    EXPECT_LE(face.x + face.width, kOutputWidth - 1) << "its right frame is on the output";
    EXPECT_LE(face.y + face.height, kOutputHeight - 1) << "its bottom frame is on the output";
}

INSTANTIATE_TEST_SUITE_P(Ends, TipOnSway,
                         testing::Values(TipCase{"FirstSlot", 1}, TipCase{"LastSlot", 20}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DropCase {
    const char* name;
    std::vector<std::string> files;  // made in TOOLS and dragged, as file URIs
    const char* extra;               // more of the text/uri-list, as it stands
    std::vector<std::string> saved;  // the slots' AppNames afterwards
    bool copied;                     // what the dragging program hears
};

class DropOnSway : public DockInputOnSway, public testing::WithParamInterface<DropCase> {};

// Another program's window (tiled above the dock) drags from a press on itself onto slot 2.
TEST_P(DropOnSway, FilesDraggedFromAnotherProgramBecomeSlots) {
    auto dock = startDock("");
    TestWindow source(*client_, "file manager", "files", 0x808040);
    std::string uris;
    for (const std::string& f : GetParam().files) uris += fileUri(tool(f)) + "\r\n";
    uris += GetParam().extra;
    client_->movePointer(400, 300);
    client_->pressButton(BTN_LEFT, true);
    source.startDrag(uris);
    client_->glidePointer(400, 300, slotX(2), kSlotY);
    client_->pressButton(BTN_LEFT, false);
    // The dock answers once it has taken the files, or refused them.
    ASSERT_TRUE(client_->dispatchUntil([&] { return source.dropOutcome().has_value(); }))
        << "the dragging program never heard how the drop went";
    EXPECT_EQ(source.dropOutcome(), GetParam().copied);
    EXPECT_EQ(savedAppNames(*dock), GetParam().saved);
}

// Behind a modal dialog the dock takes no files: the drop is refused, so the dragging program
// reports no copy.
TEST_F(DockInputOnSway, ADropWhileADialogIsUpIsRefused) {
    auto dock = startDock("");
    client_->click(slotX(0), kSlotY, BTN_RIGHT);
    ASSERT_TRUE(focusedWindow("Pellamor Main Options")) << "Main Options never came up";
    TestWindow source(*client_, "file manager", "files", 0x808040);
    client_->movePointer(50, 100);  // beside the dialog
    client_->pressButton(BTN_LEFT, true);
    source.startDrag(fileUri(tool("EDIT.EXE")) + "\r\n");
    client_->glidePointer(50, 100, slotX(2), kSlotY);
    client_->pressButton(BTN_LEFT, false);
    ASSERT_TRUE(client_->dispatchUntil([&] { return source.dropOutcome().has_value(); }))
        << "the dragging program never heard how the drop went";
    EXPECT_EQ(source.dropOutcome(), false);
    EXPECT_EQ(savedAppNames(*dock), (std::vector<std::string>{"", "", "", ""}));
}

INSTANTIATE_TEST_SUITE_P(
    Uris, DropOnSway,
    testing::Values(
        DropCase{"OneFile", {"EDIT.EXE"}, "", {"", "C:\\TOOLS\\EDIT.EXE", "", ""}, true},
        DropCase{
            "ABlankInTheName", {"MY EDIT.EXE"}, "", {"", "C:\\TOOLS\\MY EDIT.EXE", "", ""}, true},
        DropCase{"PercentTwentyInTheName",
                 {"A%20B.EXE"},
                 "",
                 {"", "C:\\TOOLS\\A%20B.EXE", "", ""},
                 true},
        DropCase{"SeveralFiles",
                 {"EDIT.EXE", "NOTES.EXE"},
                 "",
                 {"", "C:\\TOOLS\\EDIT.EXE", "C:\\TOOLS\\NOTES.EXE", ""},
                 true},
        DropCase{"NotAFileUri", {}, "http://example.com/NOTES.EXE\r\n", {"", "", "", ""}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The dragging program takes the request for its list and never sends it: a request to end
// still ends the dock at once, long before it would give the list up, and it saves.
TEST_F(DockInputOnSway, ARequestToEndWhileADropAwaitsAHungProgramEndsTheDock) {
    constexpr int kAtOnceMillis = 1000;  // the dock waits 2 s for a dropped list
    auto dock = startDock("[Slot 1]\r\nAppName=C:\\TOOLS\\EDIT.EXE\r\n");
    TestWindow source(*client_, "file manager", "files", 0x808040);
    client_->movePointer(400, 300);
    client_->pressButton(BTN_LEFT, true);
    source.startDrag(fileUri(tool("NOTES.EXE")) + "\r\n", false);
    client_->glidePointer(400, 300, slotX(2), kSlotY);
    client_->pressButton(BTN_LEFT, false);
    ASSERT_TRUE(client_->dispatchUntil([&] { return source.sends() > 0; }))
        << "the dock never asked for the dropped list";
    std::optional<long long> took = millisToEnd(*dock);
    ASSERT_TRUE(took) << "the dock did not end with status 0";
    EXPECT_LT(*took, kAtOnceMillis) << "the dock waited for the dragging program";
    EXPECT_EQ(iniValue(dock->profile(), "Slot 1", "AppName"), "C:\\TOOLS\\EDIT.EXE");
}

}  // namespace
}  // namespace e2e

#endif  // PELLAMOR_EXE
