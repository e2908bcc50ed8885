// How the program's coordinates lie on a display. As on a desktop with several monitors, the
// program's (0, 0) is the primary monitor's top-left corner and the other monitors lie at
// negative or larger coordinates; at scale N one program pixel is an N x N square of the
// display's. Pure arithmetic, no display.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "geometry.h"
#include "monitor.h"

namespace win16 {

class ScreenMapping {
  public:
    ScreenMapping() = default;
    ScreenMapping(Point origin, int scale) : origin_(origin), scale_(scale) {}

    Point origin() const { return origin_; }  // the primary's corner, display pixels
    int scale() const { return scale_; }
    bool identity() const { return scale_ == 1 && origin_ == Point{}; }

    // A display point lies in the program pixel that covers it.
    Point toProgram(Point display) const;
    Point toDisplay(Point program) const;
    // Rectangles on the screen: each corner as a point.
    Rect toProgram(const Rect& display) const;
    Rect toDisplay(const Rect& program) const;
    // Rectangles within a surface (no origin): the program pixels that cover `display`.
    Rect coverInProgram(const Rect& display) const;
    Rect magnify(const Rect& program) const;

    friend bool operator==(const ScreenMapping&, const ScreenMapping&) = default;

  private:
    Point origin_;
    int scale_ = 1;
};

// The primary monitor's index: the one that `wanted` names, by name or else as a 0-based index
// into the list; else the display's own primary; else the first. `monitors` is not empty.
std::size_t primaryMonitor(const std::vector<Monitor>& monitors, const std::string& wanted);

// When `wanted` names none of `monitors`: what was given and the monitor used instead, for
// the user's standard error; nothing when it names one (or is empty). `monitors` is not empty.
std::optional<std::string> unknownMonitor(const std::vector<Monitor>& monitors,
                                          const std::string& wanted);

// The scale factor: `setting` when it is 1 to 4, else the desktop's dpi / 96 rounded (1 to
// 4), else 1.
int scaleFactor(int setting, std::optional<double> dpi);

// The mapping of a display with these monitors.
ScreenMapping mappingFor(const std::vector<Monitor>& monitors, const std::string& wanted,
                         int scale);

}  // namespace win16
