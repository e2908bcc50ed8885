#include "shell/shell_service.h"

#include "core/platform.h"
#include "user/message_queue.h"

namespace win16 {

ShellService::ShellService(Platform& platform)
    : platform_(platform), executor_(platform), appBars_(platform), icons_(platform) {
    platform.queue().onDrop(
        [&platform](Point at, std::vector<std::string> paths, SurfaceId surface) {
            deliverDrop(platform, at, std::move(paths), surface);
        });
    platform.queue().onChildEnded([this] { reapChildren(); });
}

ShellService::~ShellService() {
    platform_.queue().onDrop(nullptr);
    platform_.queue().onChildEnded(nullptr);
}

}  // namespace win16
