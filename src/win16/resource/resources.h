// The program's resources, compiled in at build time from its resource script.
#pragma once

namespace win16 {

class Resources {
public:
    Resources() = default;
};

}  // namespace win16
