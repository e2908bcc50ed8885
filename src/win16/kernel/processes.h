// Instance handles for other programs' processes, as GetWindowWord(GWW_HINSTANCE) gives them
// for their windows, and the module each stands for (GetModuleFileName).
//
// A process the platform started (ShellExecute) is an instance whose module is the file it
// started, as the program named it; every process that one starts in turn belongs to the same
// instance, so a program started through a script or a wrapper is still the one the program
// launched. Any other process is an instance of its executable (/proc/PID/exe). Handles are
// never reused; a process that ends leaves its handle naming the module it had.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "handles.h"

namespace win16 {

class Paths;

class Processes {
  public:
    explicit Processes(const Paths& paths) : paths_(paths) {}

    // Process `pid` was started for `module` (a DOS path): its instance.
    HandleValue launched(pid_t pid, std::string module);
    // The instance of the program that process `pid` belongs to; 0 for no process.
    HandleValue ofProcess(pid_t pid);
    // The module of an instance of this table; nothing for another handle.
    std::optional<std::string> moduleOf(HandleValue instance) const;

  private:
    struct Instance {
        pid_t pid = 0;
        std::string module;
        bool launched = false;
    };
    HandleValue find(pid_t pid, bool launchedOnly) const;

    const Paths& paths_;
    HandleTable<Instance> table_{HandleKind::ForeignInstance};
};

// The parent of process `pid` as /proc tells it; 0 when it cannot be read.
pid_t parentProcess(pid_t pid);

}  // namespace win16
