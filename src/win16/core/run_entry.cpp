#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/failure_notices.h"
#include "core/platform.h"
#include "core/run.h"
#include "core/slot_requests.h"
#include "kernel/kernel.h"
#include "kernel/progman_library.h"
#include "paths/paths.h"
#include "profile/profile_service.h"
#include "shell/first_profile.h"
#include "user/hot_keys.h"
#include "user/message_queue.h"
#include "user/window_manager.h"

namespace win16 {

HINSTANCE otherCopyInstance() {
    constexpr HandleValue kNoSlot = 0xFFFF;  // generation 0 and the last index: never issued
    return fromValue<HINSTANCE>((static_cast<HandleValue>(HandleKind::Instance) << 28) | kNoSlot);
}

int runEntryPoint(Platform& platform, EntryPoint entry, std::string_view commandLine, Setup setup) {
    installProgmanLibrary(platform.paths().windowsDirectoryUnix());  // the fallback icons
    HINSTANCE instance = fromValue<HINSTANCE>(platform.kernel().programInstance());
    Kernel& kernel = platform.kernel();
    const InstanceLock::Outcome lock = kernel.acquireInstanceLock(platform.backend().displayId());
    if (platform.paths().windowsDirectoryUnix().empty()) {
        std::fprintf(stderr,
                     "pellamor: no home directory (HOME is unset and the password database names "
                     "none): the dock runs on its defaults and saves nothing\n");
    } else if (lock == InstanceLock::Outcome::Unavailable) {
        std::fprintf(stderr,
                     "pellamor: no lock against a second copy can be taken (%s); a second copy "
                     "is refused only where the display tells of this one\n",
                     kernel.instanceLockProblem().c_str());
    }
    HINSTANCE previous = lock == InstanceLock::Outcome::OtherCopy ? otherCopyInstance() : nullptr;
    // The copy that runs names its windows on the display for the next start's FindWindow;
    // where no lock can be had, that announcement is what tells of a copy that runs.
    OtherPrograms& others = platform.otherPrograms();
    if (lock == InstanceLock::Outcome::Unavailable && others.copyAnnounced(kernel.copyName()))
        previous = otherCopyInstance();
    if (!previous) kernel.leaveCopyNote(others.announceCopy(kernel.copyName()));
    std::string reason;
    if (setup == Setup::FirstProfile && !previous && !writeFirstProfile(platform, &reason)) {
        std::fprintf(stderr, "pellamor: cannot write a first %s into %s: %s\n", kProfileFileName,
                     platform.paths().windowsDirectoryUnix().c_str(), reason.c_str());
    }
    // The one copy on the display hears "pellamor --slot N" as Super+N.
    std::unique_ptr<SlotListener> slots;
    if (lock == InstanceLock::Outcome::Held)
        slots = SlotListener::listen(slotSocketPath(platform.backend().displayId()), [&](int n) {
            return platform.windows().hotKeys().pressedElsewhere(MOD_WIN, '0' + n);
        });
    if (slots) platform.queue().wakes().watch(slots->fd(), [&] { slots->take(); });
    std::string cmdLine(commandLine);  // the entry point may write into its command line
    int status = entry(instance, previous, cmdLine.data(), SW_SHOWNORMAL);
    if (static_cast<std::int16_t>(status) == -1)  // the program's "another copy runs"
        std::fprintf(stderr, "pellamor: a dock already runs on this display; this one ends\n");
    if (slots) platform.queue().wakes().forget(slots->fd());
    slots.reset();
    ProfileService& profiles = platform.profiles();
    profiles.commitAll();
    const std::vector<ProfileFailure> unsaved = profiles.unsaved();
    printFailuresAtExit(profiles.takeFailures(), unsaved);
    kernel.releaseInstanceLock();                          // after the last save, which it guards
    const int result = static_cast<std::int16_t>(status);  // the program's result is 16-bit
    // A session manager reads the status, not stderr: an end that lost changes is no success.
    return result == 0 && !unsaved.empty() ? kChangesLostStatus : result;
}

}  // namespace win16
