// The clock of the display backends that run on the real time of the machine.
#pragma once

#include <chrono>

#include "backend.h"

namespace win16 {

class MonotonicClock : public Clock {
  public:
    Millis now() const override {
        auto t = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::milliseconds>(t).count();
    }
};

}  // namespace win16
