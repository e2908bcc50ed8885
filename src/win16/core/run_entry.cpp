#include <cstdint>
#include <string>

#include "core/platform.h"
#include "core/run.h"
#include "kernel/kernel.h"
#include "kernel/progman_library.h"
#include "paths/paths.h"
#include "profile/profile_service.h"

namespace win16 {

HINSTANCE otherCopyInstance() {
    constexpr HandleValue kNoSlot = 0xFFFF;  // generation 0 and the last index: never issued
    return fromValue<HINSTANCE>((static_cast<HandleValue>(HandleKind::Instance) << 28) | kNoSlot);
}

int runEntryPoint(Platform& platform, EntryPoint entry, std::string_view commandLine) {
    installProgmanLibrary(platform.paths().windowsDirectoryUnix());  // the fallback icons
    HINSTANCE instance = fromValue<HINSTANCE>(platform.kernel().programInstance());
    bool first = platform.kernel().acquireInstanceLock(platform.backend().displayId());
    HINSTANCE previous = first ? nullptr : otherCopyInstance();
    std::string cmdLine(commandLine);  // the entry point may write into its command line
    int status = entry(instance, previous, cmdLine.data(), SW_SHOWNORMAL);
    platform.profiles().commitAll();
    return static_cast<std::int16_t>(status);  // the program's result is a 16-bit number
}

}  // namespace win16
