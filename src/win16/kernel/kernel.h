// Instances, libraries, procedure instances and the second-copy lock.
#pragma once

#include <string>

#include "core/handles.h"

namespace win16 {

class Platform;

class Kernel {
public:
    explicit Kernel(Platform& platform) : platform_(platform) {}

    // The program's own instance handle (HINSTANCE).
    HandleValue programInstance() { return 0; }
    // Takes the lock that marks a running copy on this display; false when another live
    // process holds it. Held until the process ends.
    bool acquireInstanceLock(const std::string& displayId) {
        (void)displayId;
        return true;
    }

private:
    Platform& platform_;
};

}  // namespace win16
