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

// How the program is set up before it starts. A new installation's first start writes the
// program's first profile where none is (shell/first_profile.h); a second copy never does.
enum class Setup { None, FirstProfile };

// The status of a run whose program ended normally (status 0) while some of its profile
// changes could not be written.
constexpr int kChangesLostStatus = 1;

int runEntryPoint(Platform& platform, EntryPoint entry, std::string_view commandLine = {},
                  Setup setup = Setup::None);

}  // namespace win16
