// Instances, libraries, procedure instances and the second-copy lock.
#pragma once

namespace win16 {

class Platform;

class Kernel {
public:
    explicit Kernel(Platform& platform) : platform_(platform) {}

private:
    Platform& platform_;
};

}  // namespace win16
