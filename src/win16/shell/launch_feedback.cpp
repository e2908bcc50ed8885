/*
 * Holds at most one awaited launch, marked by a nonzero pid_, and ends the wait cursor and the
 * desktop's startup notice together.
 */
#include "shell/launch_feedback.h"

#include <algorithm>
#include <utility>

#include "core/platform.h"
#include "shell/shell_service.h"
#include "user/window_manager.h"

namespace win16 {

void LaunchFeedback::begin(pid_t pid, Millis startedAt, std::string startup) {
    // Runs first, so that an earlier launch's startup id is ended before the new one overwrites
    // it.
    end();
    pid_ = pid;
    deadline_ = startedAt + kLaunchFeedback;
    startup_ = std::move(startup);
    platform_.windows().cursor().setLoading(true);
}

void LaunchFeedback::end() {
    if (!pid_) return;
    pid_ = 0;
    platform_.otherPrograms().endStartup(std::exchange(startup_, {}));
    platform_.windows().cursor().setLoading(false);
}

void LaunchFeedback::check() {
    if (!pid_) return;
    const Millis now = platform_.backend().clock().now();
    ChildProcesses& children = platform_.shell().executor().children();
    const pid_t pid = pid_;
    auto ended = [&children, pid] { return children.ended(pid); };
    if (now >= deadline_ || ended() ||
        platform_.otherPrograms().waitForFirstWindow(pid, now, ended))
        end();
}

std::optional<Millis> LaunchFeedback::nextCheck() const {
    if (!pid_) return std::nullopt;
    // Not later than the deadline: with 50 ms left, the wake is set 50 ms ahead, not 100.
    return std::min(deadline_, platform_.backend().clock().now() + kLaunchRecheck);
}

}  // namespace win16
