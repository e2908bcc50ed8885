// ExitWindows on headless: the windows are asked, the session ends or refuses as the
// settings say, and an accepted exit ends the program the way a session end does.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "headless_run.h"
#include "temp_dir.h"
#include "win16.h"

namespace win16 {
namespace {

namespace fs = std::filesystem;

// What the two windows heard during one exit attempt. `result` stays empty until ExitWindows has
// returned, which lets a test tell a refusal from a call that never happened or never came back.
struct ExitLog {
    std::vector<std::pair<std::string, UINT>> messages;  // window title, message
    std::vector<WPARAM> endSession;
    std::optional<BOOL> result;
    bool secondRefuses = false;
};

// Lives as long as the test binary, so it must be reset before each run; otherwise messages of an
// earlier test would be counted.
ExitLog& exitLog() {
    static ExitLog log;
    return log;
}

// Asks through WM_GETTEXT, which exitProc passes on to DefWindowProc. Titles tell the two windows
// apart, as they share one procedure.
std::string titleOf(HWND hwnd) {
    char title[32] = "";
    SendMessage(hwnd, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title));
    return title;
}

LRESULT exitProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ExitLog& log = exitLog();
    switch (msg) {
        case WM_LBUTTONDOWN:
            // The call runs inside this procedure, which is entered again for the query and end
            // messages before ExitWindows returns. The result is therefore logged after them.
            log.result = ExitWindows(0, 0);
            return 0;
        case WM_QUERYENDSESSION:
            log.messages.emplace_back(titleOf(hwnd), msg);
            // The query is logged before the refusal, so a window that says no still appears in
            // the list.
            if (log.secondRefuses && titleOf(hwnd) == "second") return FALSE;
            break;
        case WM_ENDSESSION:
            log.messages.emplace_back(titleOf(hwnd), msg);
            // wParam is TRUE when the session really ends and FALSE when the exit was called off.
            log.endSession.push_back(wParam);
            return 0;
        case WM_CLOSE:
            log.messages.emplace_back(titleOf(hwnd), msg);
            // Goes on to DefWindowProc, which destroys the window and so leads to WM_DESTROY.
            break;
        case WM_DESTROY:
            // Just the first window ends the message loop; destroying the second leaves the
            // program running.
            if (titleOf(hwnd) == "first") PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

int exitProgram(Platform&) {
    WNDCLASS wc{};
    wc.lpfnWndProc = exitProc;
    wc.lpszClassName = "ExitTest";
    RegisterClass(&wc);
    CreateWindow("ExitTest", "first", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                 nullptr, nullptr);
    CreateWindow("ExitTest", "second", WS_POPUP | WS_VISIBLE, 100, 0, 50, 50, nullptr, nullptr,
                 nullptr, nullptr);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    return static_cast<int>(msg.wParam);
}

class ExitWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        exitLog() = ExitLog{};
        settings_.windowsDirectory = root_;
        settings_.drives['C'] = root_;
        settings_.sessionId = "never-used-on-headless";
    }

    // Waits until the windows exist, then clicks at (10, 10), inside the first window's 50 by 50
    // pixels. That click is what calls ExitWindows.
    void exitFromTheProgram() {
        run_.emplace(settings_, exitProgram);
        run_->waitIdle();
        run_->click(10, 10);
    }
    // Keeps the order of arrival, so tests can compare whole sequences per window.
    std::vector<UINT> messagesOf(const std::string& title) const {
        std::vector<UINT> out;
        for (const auto& [t, m] : exitLog().messages)
            if (t == title) out.push_back(m);
        return out;
    }

    test_support::TempDir dir_{"exitwin"};
    const std::string root_ = dir_.str();
    Settings settings_;
    std::optional<HeadlessRun> run_;
};

TEST_F(ExitWindowsTest, RefusedSessionTellsTheWindowsAndTheProgramRunsOn) {
    settings_.headlessExitAccepted = false;
    exitFromTheProgram();
    ASSERT_TRUE(exitLog().result);
    EXPECT_EQ(*exitLog().result, FALSE);
    EXPECT_EQ(messagesOf("first"), (std::vector<UINT>{WM_QUERYENDSESSION, WM_ENDSESSION}));
    EXPECT_EQ(messagesOf("second"), (std::vector<UINT>{WM_QUERYENDSESSION, WM_ENDSESSION}));
    // Both windows agreed to the query, so both must be told afterwards that the session goes on.
    // No WM_CLOSE follows.
    EXPECT_EQ(exitLog().endSession, (std::vector<WPARAM>{FALSE, FALSE}));
    EXPECT_FALSE(run_->finished());
}

TEST_F(ExitWindowsTest, AcceptedExitEndsTheProgramAsASessionEndDoes) {
    settings_.headlessExitAccepted = true;
    exitFromTheProgram();
    ASSERT_TRUE(exitLog().result);
    EXPECT_EQ(*exitLog().result, TRUE);
    EXPECT_EQ(exitLog().endSession, (std::vector<WPARAM>{TRUE, TRUE}));
    // WM_CLOSE comes after WM_ENDSESSION; its default handling destroys the window, and the loop
    // then ends with code 0.
    EXPECT_EQ(messagesOf("first"),
              (std::vector<UINT>{WM_QUERYENDSESSION, WM_ENDSESSION, WM_CLOSE}));
    EXPECT_EQ(run_->join(), 0);
}

TEST_F(ExitWindowsTest, AWindowThatSaysNoStopsTheExitBeforeTheSessionIsAsked) {
    settings_.headlessExitAccepted = true;
    // The exit command would create this file, so its absence proves that the command was not run
    // once a window had refused.
    std::string marker = root_ + "/asked";
    settings_.exitCommand = "/bin/touch " + marker;
    exitLog().secondRefuses = true;
    exitFromTheProgram();
    ASSERT_TRUE(exitLog().result);
    EXPECT_EQ(*exitLog().result, FALSE);
    // The first window said yes and is still told FALSE, as is the one that refused.
    EXPECT_EQ(exitLog().endSession, (std::vector<WPARAM>{FALSE, FALSE}));
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(run_->finished());
}

TEST_F(ExitWindowsTest, TheExitCommandDecidesWhenOneIsSet) {
    std::string marker = root_ + "/with space";
    // The quotes must keep the path with its space as one argument; split at the space, touch
    // would create other files and the marker would be missing.
    settings_.exitCommand = "/bin/touch \"" + marker + "\"";  // split without a shell
    exitFromTheProgram();
    EXPECT_EQ(exitLog().result, std::optional<BOOL>(TRUE));
    EXPECT_TRUE(fs::exists(marker));
    EXPECT_EQ(run_->join(), 0);
}

TEST_F(ExitWindowsTest, AFailingExitCommandRefuses) {
    // With acceptance set, a refusal here can come only from the command.
    settings_.headlessExitAccepted = true;  // the command is asked first
    // One command runs and exits with a failure, the other cannot be started; both must count as a
    // refusal.
    for (const char* command : {"/bin/false", "/nonexistent/command"}) {
        exitLog() = ExitLog{};
        settings_.exitCommand = command;
        exitFromTheProgram();
        EXPECT_EQ(exitLog().result, std::optional<BOOL>(FALSE)) << command;
        EXPECT_EQ(exitLog().endSession, (std::vector<WPARAM>{FALSE, FALSE})) << command;
        // The refused program is still in its loop, so its run is destroyed before the next round
        // replaces the log that it writes to.
        run_.reset();
    }
}

}  // namespace
}  // namespace win16
