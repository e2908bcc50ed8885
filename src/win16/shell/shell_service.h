// The shell's state in the platform: started programs, dropped-files records and the icons
// extracted from files.
#pragma once

#include "shell/app_bars.h"
#include "shell/drop.h"
#include "shell/extract_icon.h"
#include "shell/launch_feedback.h"
#include "shell/shell_execute.h"

namespace win16 {

class ShellService {
  public:
    // Takes the loop's drops and ended children (MessageQueue's hooks) for its lifetime.
    explicit ShellService(Platform& platform);
    ~ShellService();
    ShellService(const ShellService&) = delete;
    ShellService& operator=(const ShellService&) = delete;

    ShellExecutor& executor() { return executor_; }
    DropTable& drops() { return drops_; }
    AppBars& appBars() { return appBars_; }
    LaunchFeedback& launchFeedback() { return feedback_; }
    IconExtractor& icons() { return icons_; }
    // Reaps the started programs that have ended: when one ends (SIGCHLD), and at idle for
    // any whose signal was not seen.
    void reapChildren() { executor_.reapChildren(); }
    void onIdle() {
        executor_.reapChildren();
        feedback_.check();
        icons_.onIdle();
    }

  private:
    Platform& platform_;
    ShellExecutor executor_;
    DropTable drops_;
    AppBars appBars_;
    IconExtractor icons_;
    LaunchFeedback feedback_;
};

}  // namespace win16
