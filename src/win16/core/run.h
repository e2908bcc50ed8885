// Running a program's entry point on a platform; runProgram (core/platform.h) passes the
// program's own WinMain.
#pragma once

#include <string_view>

#include "win16.h"

namespace win16 {

class Platform;

using EntryPoint = int (*)(HINSTANCE, HINSTANCE, LPSTR, int);

// The previous-instance handle a second copy receives: non-zero and shaped like an instance
// handle, but it names no live instance here, so every call made with it fails cleanly.
HINSTANCE otherCopyInstance();

int runEntryPoint(Platform& platform, EntryPoint entry, std::string_view commandLine = {});

}  // namespace win16
