// The headless clock. Standalone it follows real (monotonic) time, so timers fire as they
// would on a display; once a test driver takes it over it stands still and moves only when
// the driver advances it.
#pragma once

#include <atomic>
#include <chrono>

#include "backend.h"

namespace win16 {

class VirtualClock final : public Clock {
  public:
    Millis now() const override {
        if (manual_.load()) return manualNow_.load();
        return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - start_)
            .count();
    }
    // Stops following real time, keeping the current reading.
    void takeOver() {
        manualNow_.store(now());
        manual_.store(true);
    }
    bool manual() const { return manual_.load(); }
    void advance(Millis ms) { manualNow_.fetch_add(ms); }

  private:
    using Steady = std::chrono::steady_clock;
    Steady::time_point start_ = Steady::now();
    std::atomic<bool> manual_{false};
    std::atomic<Millis> manualNow_{0};
};

}  // namespace win16
