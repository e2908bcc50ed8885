// Kept apart from runEntryPoint so that only a binary with a WinMain links this file.
#include "core/run.h"

#include "core/platform.h"

namespace win16 {

int runProgram(Platform& platform) {
    return runEntryPoint(platform, &WinMain);
}

}  // namespace win16
