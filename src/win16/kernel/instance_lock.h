// The lock that tells a second copy of the program that one already runs on the display.
//
// An flock(2) on "pellamor-<display>.lock" in the first place where it can be taken:
// $XDG_RUNTIME_DIR; else /tmp/pellamor-<uid>, made if missing; else the folder of the profile
// file. A place counts only when it is a real directory (never a link) owned by the user: the
// first two with mode 0700, the profile's folder at least closed to others' writes, so no
// other user can plant, remove or hold the lock file there. The lock file itself must be the
// user's own regular file. The descriptor stays open, close-on-exec, for the life of the
// object, and the kernel drops the lock when the process ends however it ends, so a crashed
// copy never blocks the next start.
#pragma once

#include <string>
#include <vector>

#include "unique_fd.h"

namespace win16 {

class InstanceLock {
  public:
    enum class Outcome {
        Held,         // this process holds it now (or held it already)
        OtherCopy,    // another live process holds it
        Unavailable,  // it could be taken nowhere; whyUnavailable() says why
    };

    struct Place {
        std::string directory;
        bool privateOnly = true;  // mode 0700; else only closed to others' writes
    };

    // Tries the places in order (see placesFor).
    Outcome acquire(const std::string& displayId, const std::vector<Place>& places);
    bool held() const { return static_cast<bool>(fd_); }
    // After Unavailable: each place tried and what was wrong with it, for the user.
    const std::string& whyUnavailable() const { return why_; }

    // The places to try: `runtimeDirectory` ($XDG_RUNTIME_DIR, skipped when empty or
    // relative), "pellamor-<uid>" under `tmpRoot` (made with mode 0700 if missing), and the
    // profile's folder.
    static std::vector<Place> placesFor(const std::string& runtimeDirectory,
                                        const std::string& tmpRoot,
                                        const std::string& profileDirectory);
    // The lock file's name for a display: unsafe characters become "_".
    static std::string lockFileName(const std::string& displayId);

  private:
    UniqueFd fd_;
    std::string why_;
};

}  // namespace win16
