// Kept apart from runEntryPoint so that only a binary with a WinMain links this file.
#include "core/run.h"

#include "core/platform.h"

namespace win16 {

int runProgram(Platform& platform, std::string_view commandLine) {
    return runEntryPoint(platform, &WinMain, commandLine, Setup::FirstProfile);
}

}  // namespace win16
