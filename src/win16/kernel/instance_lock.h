// The lock that tells a second copy of the program that one already runs on the display.
//
// An flock(2) on "pellamor-<display>.lock" in $XDG_RUNTIME_DIR (else in /tmp/pellamor-<uid>,
// kept 0700, used only if it is the user's own directory and not a link). The descriptor stays
// open, close-on-exec, for the life of the object, and the kernel drops the lock when the
// process ends however it ends, so a crashed copy never blocks the next start.
#pragma once

#include <string>

#include "unique_fd.h"

namespace win16 {

class InstanceLock {
  public:
    // True when this process now holds the lock (or already held it); false only when
    // another live process holds it. When no lock file can be made the program is not
    // stopped from starting: the result is true.
    bool acquire(const std::string& displayId);
    bool held() const { return static_cast<bool>(fd_); }

    // The directory of the lock files, made if needed; empty when none is usable.
    static std::string lockDirectory();
    // The lock file's name for a display: unsafe characters become "_".
    static std::string lockFileName(const std::string& displayId);

  private:
    UniqueFd fd_;
};

}  // namespace win16
