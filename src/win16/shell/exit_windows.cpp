// ExitWindows: the platform's own top-level windows are asked first, then the desktop
// session is ended.
//
// Every top-level window gets WM_QUERYENDSESSION; the first that answers FALSE refuses the
// exit. Then the session is asked to end, by the first of:
// - WIN16_EXIT_COMMAND, a command line split with the Windows rules and run without a shell;
// - on headless, WIN16_EXIT: "accept" ends the session, anything else refuses;
// - with XDG_SESSION_ID set, "loginctl terminate-session <id>";
// - nothing: the session cannot be ended, and the user is told so, with how to set
//   WIN16_EXIT_COMMAND (the program only learns that the exit was refused).
// A command ends the session when it exits with status 0 within kCommandWait. Only then do
// the windows get WM_ENDSESSION(TRUE), so no window is told that the session ends when it
// does not; otherwise they get WM_ENDSESSION(FALSE) and the call returns FALSE.
//
// A Win16 program does not see ExitWindows return when the session ends. Here the process
// goes on until the session's end reaches it, so the call posts WM_CLOSE to every top-level
// window and returns TRUE: the program closes, saves and ends as at any session end (on
// headless this is the whole end of the run, and the exit status is the program's own).
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/platform.h"
#include "shell/command_line.h"
#include "shell/shell_execute.h"
#include "shell/shell_service.h"
#include "user/message_queue.h"
#include "user/window_manager.h"
#include "win16.h"

namespace win16 {
namespace {

constexpr std::chrono::seconds kCommandWait{10};

bool runToSuccess(Platform& platform, std::vector<std::string> argv) {
    Launch launch;
    launch.argv = std::move(argv);
    launch.searchPath = true;
    pid_t pid = spawnLaunch(launch);
    if (pid < 0) return false;
    auto deadline = std::chrono::steady_clock::now() + kCommandWait;
    for (;;) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0) return false;
        if (std::chrono::steady_clock::now() >= deadline || platform.queue().endRequested()) {
            platform.shell().executor().children().add(pid);  // reaped when it ends
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

enum class SessionEnd { Ended, Refused, NoSession };

SessionEnd endSession(Platform& platform) {
    const Settings& s = platform.settings();
    auto outcome = [](bool ended) { return ended ? SessionEnd::Ended : SessionEnd::Refused; };
    if (!s.exitCommand.empty()) {
        std::vector<std::string> argv = splitCommandLine(s.exitCommand);
        return outcome(!argv.empty() && runToSuccess(platform, std::move(argv)));
    }
    if (platform.backend().name() == "headless") return outcome(s.headlessExitAccepted);
    if (!s.sessionId.empty())
        return outcome(runToSuccess(platform, {"loginctl", "terminate-session", s.sessionId}));
    return SessionEnd::NoSession;
}

constexpr char kNoSession[] =
    "This desktop has no session to end: it was not started as a login session "
    "(XDG_SESSION_ID is not set), as with startx or a bare openbox-session.\n"
    "To end it from here, set WIN16_EXIT_COMMAND to the command that ends it before the dock "
    "starts, such as WIN16_EXIT_COMMAND=\"openbox --exit\".";

// Sends to each top-level window that still exists; with `stopOnFalse`, stops at the first
// window that answers FALSE and reports it.
bool sendToTopLevels(WindowManager& windows, UINT msg, WPARAM wParam, bool stopOnFalse = false) {
    for (HandleValue h : windows.topLevelWindows()) {
        if (!windows.find(h)) continue;
        if (windows.send(h, msg, wParam, 0) == 0 && stopOnFalse) return false;
    }
    return true;
}

}  // namespace
}  // namespace win16

BOOL ExitWindows(DWORD, UINT) {
    using namespace win16;
    if (!Platform::exists()) return FALSE;
    Platform& platform = Platform::current();
    WindowManager& windows = platform.windows();
    SessionEnd end = sendToTopLevels(windows, WM_QUERYENDSESSION, 0, true) ? endSession(platform)
                                                                           : SessionEnd::Refused;
    bool ended = end == SessionEnd::Ended;
    if (ended) platform.queue().markSessionEnding();
    sendToTopLevels(windows, WM_ENDSESSION, ended ? TRUE : FALSE);
    if (end == SessionEnd::NoSession) MessageBox(nullptr, kNoSession, "Exit Windows", MB_ICONHAND);
    if (!ended) return FALSE;
    for (HandleValue h : windows.topLevelWindows()) platform.queue().post(h, WM_CLOSE, 0, 0);
    return TRUE;
}
