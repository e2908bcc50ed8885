// The fixture of the suites that drive the built program on headless sway as a user would:
// a private sway of 800 x 600, the test's own client with its pointer and keyboard, and a
// bottom dock with Max View, started once it shows.
#pragma once

#ifdef PELLAMOR_EXE

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "dock_process.h"
#include "sway_session.h"
#include "test_client.h"

namespace e2e {

// A bottom dock on an 800 x 600 output: slot N's square is 38 pixels wide, after the
// control square, and its centre is at (20 + 38 N, 580).
constexpr int kOutputWidth = 800, kOutputHeight = 600;
inline int slotX(int slot) {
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
        // Input reaches it once it shows: its strip differs from the desktop above it.
        EXPECT_TRUE(eventually([&] {
            Screenshot shot = client_->capture("HEADLESS-1");
            return shot.at(kOutputWidth / 2, kSlotY) != shot.at(kOutputWidth / 2, 300);
        })) << "the dock never showed";
        return dock;
    }
    fs::path tool(const std::string& name) {
        fs::path p = home_.path() / "TOOLS" / name;
        std::ofstream(p) << "text\n";
        return p;
    }

    // The dock's window titled `title` once it has the keyboard and shows on the output with
    // an active caption, and so takes input (sway's tree has it a little before); nothing when
    // it does not within the wait.
    std::optional<SwayWindow> focusedWindow(const std::string& title) {
        constexpr std::uint32_t kActiveCaption = 0x000080;
        std::optional<SwayWindow> found;
        eventually([&] {
            found.reset();
            for (const SwayWindow& w : sway_->windows("pellamor"))
                if (w.title == title && w.focused) found = w;
            return found &&
                   client_->capture("HEADLESS-1").at(found->rect.x + 4, found->rect.y + 4) ==
                       kActiveCaption;
        });
        return found;
    }
    // Whether no window of the dock is titled `title`, within the wait.
    bool closes(const std::string& title) {
        return eventually([&] {
            for (const SwayWindow& w : sway_->windows("pellamor"))
                if (w.title == title) return false;
            return true;
        });
    }
    // A point of a dialog's control, from its place in dialog units: the client area starts
    // 1 pixel right of and 20 below the dialog's corner, and a unit is 2 pixels; (dx, dy)
    // pixels into the control.
    static std::pair<int, int> controlPoint(const SwayWindow& dialog, int ux, int uy, int dx,
                                            int dy) {
        return {dialog.rect.x + 1 + 2 * ux + dx, dialog.rect.y + 20 + 2 * uy + dy};
    }
    void clickControl(const SwayWindow& dialog, int ux, int uy, int dx, int dy) {
        auto [x, y] = controlPoint(dialog, ux, uy, dx, dy);
        client_->click(x, y);
    }
    // Ends the dock with SIGTERM: the milliseconds until it ended with status 0; nothing when
    // it did not within 5 s or ended otherwise.
    static std::optional<long long> millisToEnd(Dock& dock) {
        const auto signalled = std::chrono::steady_clock::now();
        dock.process().signal(SIGTERM);
        if (dock.process().wait(5000) != 0) return std::nullopt;
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - signalled)
            .count();
    }

    TempDir home_;
    std::unique_ptr<SwaySession> sway_;
    std::unique_ptr<TestClient> client_;
};

}  // namespace e2e

#endif  // PELLAMOR_EXE
