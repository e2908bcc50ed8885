// What the desktop shows while a started program loads: from the start until the program's
// first top-level window maps, the wait cursor over every window of ours, as the system showed
// it while a program loaded; at most kLaunchFeedback from the start, and not past the
// program's end or a start that failed. A later start takes the place of an earlier one.
// The desktop is told the same through its startup notification (OtherPrograms::beginStartup,
// whose id the program gets as DESKTOP_STARTUP_ID): the launch is ended with the feedback.
//
// The first window is asked of the display's other programs (OtherPrograms::waitForFirstWindow
// with a deadline already reached: a look, not a wait) each time the loop wakes; while a
// start is awaited the loop wakes at least every kLaunchRecheck, and never otherwise.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "other_programs.h"

namespace win16 {

class Platform;

constexpr Millis kLaunchFeedback = 10000;
constexpr Millis kLaunchRecheck = 100;

class LaunchFeedback {
  public:
    explicit LaunchFeedback(Platform& platform) : platform_(platform) {}

    // Process `pid` was started at `startedAt` and has shown no window yet; `startup` is its
    // launch's startup id (OtherPrograms::beginStartup), ended with the feedback.
    void begin(pid_t pid, Millis startedAt, std::string startup);
    // A start failed, or what was awaited came.
    void end();
    // Ends the feedback when the first window came, the program ended or the time is up.
    void check();
    bool awaiting() const { return pid_ != 0; }
    // When the loop must wake to look again; nothing when no start is awaited.
    std::optional<Millis> nextCheck() const;

  private:
    Platform& platform_;
    pid_t pid_ = 0;
    Millis deadline_ = 0;
    std::string startup_;
};

}  // namespace win16
