// Windows: classes, the window tree, z-order, activation, capture, paint.
#pragma once

namespace win16 {

class Platform;

class WindowManager {
public:
    explicit WindowManager(Platform& platform) : platform_(platform) {}

private:
    Platform& platform_;
};

}  // namespace win16
