// The pointer's shape and its display count. The count starts at 0; below 0 the pointer
// is hidden.
#pragma once

#include "handles.h"

namespace win16 {

class Platform;

class CursorState {
  public:
    explicit CursorState(Platform& platform) : platform_(platform) {}

    // Shows `hcursor` (an unknown handle or one without an image shows the arrow);
    // returns the previous one.
    HandleValue set(HandleValue hcursor);
    int show(bool show);
    // While a started program loads, the wait cursor is shown whatever the windows set; the
    // one they set last comes back after.
    void setLoading(bool loading);
    int count() const { return count_; }

  private:
    Platform& platform_;
    HandleValue current_ = 0;
    bool shown_ = false;  // current_ has reached the backend
    bool loading_ = false;
    int count_ = 0;
};

}  // namespace win16
