// The shell's state in the platform: started programs and dropped-files records.
#pragma once

#include "shell/app_bars.h"
#include "shell/drop.h"
#include "shell/launch_feedback.h"
#include "shell/shell_execute.h"

namespace win16 {

class ShellService {
  public:
    explicit ShellService(Platform& platform)
        : executor_(platform), appBars_(platform), feedback_(platform) {}

    ShellExecutor& executor() { return executor_; }
    DropTable& drops() { return drops_; }
    AppBars& appBars() { return appBars_; }
    LaunchFeedback& launchFeedback() { return feedback_; }
    // Reaps the started programs that have ended: when one ends (SIGCHLD), and at idle for
    // any whose signal was not seen.
    void reapChildren() { executor_.reapChildren(); }
    void onIdle() {
        executor_.reapChildren();
        feedback_.check();
    }

  private:
    ShellExecutor executor_;
    DropTable drops_;
    AppBars appBars_;
    LaunchFeedback feedback_;
};

}  // namespace win16
