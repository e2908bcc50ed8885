// The dock on headless sway driven as a user would: the test's own pointer clicks and drags
// on it, and another program's window drags files onto it.
#include <gtest/gtest.h>

#include "dock_process.h"
#include "sway_session.h"
#include "test_client.h"

#ifdef PELLAMOR_EXE

namespace e2e {
namespace {

// A bottom dock on an 800 x 600 output: slot N's square is 38 pixels wide, after the
// control square, and its centre is at (20 + 38 N, 580).
constexpr int kOutputWidth = 800, kOutputHeight = 600;
int slotX(int slot) {
    return 20 + 38 * slot;
}
constexpr int kSlotY = kOutputHeight - 20;

class DockInputOnSway : public testing::Test {
  protected:
    void SetUp() override {
        sway_ = std::make_unique<SwaySession>(
            SwayOptions{.width = kOutputWidth, .height = kOutputHeight});
        client_ = std::make_unique<TestClient>(*sway_);
        fs::create_directories(home_.path() / "TOOLS");
    }
    std::unique_ptr<Dock> startDock(const std::string& slots,
                                    std::map<std::string, std::string> env = {}) {
        std::map<std::string, std::string> display = sway_->clientEnvironment();
        display["WIN16_BACKEND"] = "wayland";
        auto dock = std::make_unique<Dock>(
            display, home_.path(), "[Main Options]\r\nPosition=Bottom\r\nMaxView=Yes\r\n" + slots,
            std::move(env));
        // Shown once it reserves its strip.
        EXPECT_TRUE(eventually([&] {
            return sway_->usableArea("HEADLESS-1") ==
                   LogicalRect{0, 0, kOutputWidth, kOutputHeight - 40};
        })) << "the dock never reserved its strip";
        return dock;
    }
    fs::path tool(const std::string& name) {
        fs::path p = home_.path() / "TOOLS" / name;
        std::ofstream(p) << "text\n";
        return p;
    }

    TempDir home_;
    std::unique_ptr<SwaySession> sway_;
    std::unique_ptr<TestClient> client_;
};

TEST_F(DockInputOnSway, ADoubleClickOnASlotLaunchesItsProgram) {
    fs::create_directory(home_.path() / "RUN");
    fs::path record = home_.path() / "launch.rec";
    auto dock =
        startDock("[Slot 1]\r\nAppName=" + dosPathOf(RECORD_LAUNCH_PATH) +
                      "\r\nCmdLine=-p \"two words\"\r\nRunTimeDir=C:\\RUN\r\nStartState=0\r\n",
                  {{"RECORD_LAUNCH_FILE", record.string()}});
    client_->doubleClick(slotX(1), kSlotY);
    std::optional<Launch> launch = waitForLaunch(record);
    ASSERT_TRUE(launch.has_value()) << "the program was not started";
    EXPECT_EQ(launch->directory, fs::canonical(home_.path() / "RUN").string());
    EXPECT_EQ(launch->args, (std::vector<std::string>{"-p", "two words"}));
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
    sleepMillis(100);
    // Slot 3 dragged up, off the dock, onto the desktop.
    client_->movePointer(slotX(3), kSlotY);
    client_->pressButton(BTN_LEFT, true);
    client_->glidePointer(slotX(3), kSlotY, slotX(3), 200);
    client_->pressButton(BTN_LEFT, false);
    sleepMillis(300);
    EXPECT_EQ(savedAppNames(*dock),
              (std::vector<std::string>{"C:\\TOOLS\\NOTES.EXE", "C:\\TOOLS\\EDIT.EXE", "", ""}));
}

struct DropCase {
    const char* name;
    std::vector<std::string> files;  // made in TOOLS and dragged, as file URIs
    const char* extra;               // more of the text/uri-list, as it stands
    std::vector<std::string> saved;  // the slots' AppNames afterwards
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
    client_->dispatchUntil([&] { return source.dropOutcome().has_value(); });
    sleepMillis(200);
    EXPECT_EQ(savedAppNames(*dock), GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(
    Uris, DropOnSway,
    testing::Values(
        DropCase{"OneFile", {"EDIT.EXE"}, "", {"", "C:\\TOOLS\\EDIT.EXE", "", ""}},
        DropCase{"ABlankInTheName", {"MY EDIT.EXE"}, "", {"", "C:\\TOOLS\\MY EDIT.EXE", "", ""}},
        DropCase{"PercentTwentyInTheName", {"A%20B.EXE"}, "", {"", "C:\\TOOLS\\A%20B.EXE", "", ""}},
        DropCase{"SeveralFiles",
                 {"EDIT.EXE", "NOTES.EXE"},
                 "",
                 {"", "C:\\TOOLS\\EDIT.EXE", "C:\\TOOLS\\NOTES.EXE", ""}},
        DropCase{"NotAFileUri", {}, "http://example.com/NOTES.EXE\r\n", {"", "", "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e

#endif  // PELLAMOR_EXE
