/*
 * Connects the message queue's three shell hooks to the members that answer them: drops and
 * desktop bar changes, ended children, and the time of the next launch feedback check.
 */
#include "shell/shell_service.h"

#include "core/platform.h"
#include "user/message_queue.h"

namespace win16 {

ShellService::ShellService(Platform& platform)
    : platform_(platform),
      executor_(platform),
      appBars_(platform),
      icons_(platform),
      feedback_(platform) {
    platform.queue().onShellEvent([this](const Event& ev) {
        if (ev.kind == EventKind::Drop)
            platform_.backend().answerDrop(deliverDrop(platform_, ev.point, ev.paths, ev.surface));
        if (ev.kind == EventKind::DesktopBarsChanged) appBars_.otherBarsChanged();
    });
    platform.queue().onChildEnded([this] { reapChildren(); });
    platform.queue().onShellDue([this] { return feedback_.nextCheck(); });
}

ShellService::~ShellService() {
    // The hooks capture this, so they are cleared before the members they call are destroyed.
    platform_.queue().onShellEvent(nullptr);
    platform_.queue().onChildEnded(nullptr);
    platform_.queue().onShellDue(nullptr);
}

}  // namespace win16
