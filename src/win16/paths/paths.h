// DOS paths of the program and Unix paths of the machine (drives, the Windows directory).
#pragma once

#include "core/settings.h"

namespace win16 {

class Paths {
public:
    explicit Paths(const Settings& settings) : settings_(settings) {}

private:
    const Settings& settings_;
};

}  // namespace win16
