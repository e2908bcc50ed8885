// One monitor of a display, as the display itself places it.
#pragma once

#include <string>

#include "geometry.h"

namespace win16 {

struct Monitor {
    std::string name;      // the display's name for it (a RandR output such as "HDMI-1"), or ""
    Rect rect;             // in the display's own pixels and coordinates
    bool primary = false;  // the display's own choice of primary monitor
    friend bool operator==(const Monitor&, const Monitor&) = default;
};

}  // namespace win16
