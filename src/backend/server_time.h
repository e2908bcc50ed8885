// Maps a display server's event timestamps (milliseconds, wrapping at 2^32, from another
// zero: X server time, Wayland event times) onto the backend's clock. Events are read after
// they happen, so the smallest seen difference between the clock and the server time is the
// closest estimate of the offset between the two; a busy program that reads two clicks late
// still sees them as far apart as the user made them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "backend.h"

namespace win16 {

class ServerTime {
  public:
    Millis toClock(std::uint32_t serverTime, Millis now) {
        if (offset_ && serverTime < last_) offset_.reset();  // the server clock wrapped
        last_ = serverTime;
        Millis candidate = now - static_cast<Millis>(serverTime);
        if (!offset_ || candidate < *offset_) offset_ = candidate;
        return std::min(now, static_cast<Millis>(serverTime) + *offset_);
    }

  private:
    std::optional<Millis> offset_;
    std::uint32_t last_ = 0;
};

}  // namespace win16
