/*
 * Converts points and rectangles between display and program pixels, and works out the origin and
 * scale for doing so. mappingFor takes the origin from the monitor that primaryMonitor picks, and
 * scaleFactor gives the scale from a setting or the dpi. Conversions to the program round, so a
 * trip there and back can lose up to scale - 1 display pixels, while the trip from program to
 * display and back is exact.
 */
#include "backend/screen_mapping.h"

#include <algorithm>
#include <cmath>

namespace win16 {

namespace {

constexpr int kMaxScale = 4;

// Division that rounds toward negative infinity, so -1 display pixel is program pixel -1.
int floorDiv(int a, int n) {
    // C++ division truncates toward zero: -1 / 2 is 0 with remainder -1, which is corrected to -1.
    // `n` must be positive.
    int q = a / n;
    return (a % n != 0 && a < 0) ? q - 1 : q;
}

int ceilDiv(int a, int n) {
    // Rounding down the negated value rounds up: for 5 and 2, -5 goes to -3, and the result is 3.
    return -floorDiv(-a, n);
}

std::optional<std::size_t> indexOf(const std::string& text, std::size_t count) {
    // At most three digits, so the sum below cannot overflow.
    if (text.empty() || text.size() > 3) return std::nullopt;
    std::size_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::size_t>(c - '0');
    }
    return v < count ? std::optional<std::size_t>(v) : std::nullopt;
}

}  // namespace

Point ScreenMapping::toProgram(Point display) const {
    return {floorDiv(display.x - origin_.x, scale_), floorDiv(display.y - origin_.y, scale_)};
}

Point ScreenMapping::toDisplay(Point program) const {
    return {program.x * scale_ + origin_.x, program.y * scale_ + origin_.y};
}

Rect ScreenMapping::toProgram(const Rect& display) const {
    // Both edges round down, so rectangles that share an edge still share it, but a narrow one can
    // become empty.
    Point a = toProgram(Point{display.left, display.top});
    Point b = toProgram(Point{display.right, display.bottom});
    return {a.x, a.y, b.x, b.y};
}

Rect ScreenMapping::toDisplay(const Rect& program) const {
    Point a = toDisplay(Point{program.left, program.top});
    Point b = toDisplay(Point{program.right, program.bottom});
    return {a.x, a.y, b.x, b.y};
}

Rect ScreenMapping::coverInProgram(const Rect& display) const {
    // Left and top round down, right and bottom up: at scale 2, 3 to 7 becomes 1 to 4, where
    // toProgram would give 1 to 3.
    return {floorDiv(display.left, scale_), floorDiv(display.top, scale_),
            ceilDiv(display.right, scale_), ceilDiv(display.bottom, scale_)};
}

Rect ScreenMapping::magnify(const Rect& program) const {
    return {program.left * scale_, program.top * scale_, program.right * scale_,
            program.bottom * scale_};
}

std::size_t primaryMonitor(const std::vector<Monitor>& monitors, const std::string& wanted) {
    if (!wanted.empty()) {
        // Names go before indexes, so a monitor named "1" wins over the one at index 1.
        auto named = std::find_if(monitors.begin(), monitors.end(),
                                  [&](const Monitor& m) { return m.name == wanted; });
        if (named != monitors.end()) return static_cast<std::size_t>(named - monitors.begin());
        if (auto index = indexOf(wanted, monitors.size())) return *index;
    }
    auto own =
        std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });
    return own != monitors.end() ? static_cast<std::size_t>(own - monitors.begin()) : 0;
}

std::optional<std::string> unknownMonitor(const std::vector<Monitor>& monitors,
                                          const std::string& wanted) {
    if (wanted.empty()) return std::nullopt;
    for (const Monitor& m : monitors)
        if (m.name == wanted) return std::nullopt;
    if (indexOf(wanted, monitors.size())) return std::nullopt;
    std::string names;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (i) names += ", ";
        // A monitor without a name is listed by its index, which is also how a setting can choose
        // it.
        names += monitors[i].name.empty() ? std::to_string(i) : monitors[i].name;
    }
    // An empty name leads straight to the display's own primary, or else the first monitor.
    const std::size_t used = primaryMonitor(monitors, "");
    const std::string usedName =
        monitors[used].name.empty() ? std::to_string(used) : monitors[used].name;
    return "WIN16_MONITOR=" + wanted + " names no monitor of this display (" + names +
           "); the primary, " + usedName + ", is used";
}

int scaleFactor(int setting, std::optional<double> dpi) {
    if (setting >= 1 && setting <= kMaxScale) return setting;
    // NaN would pass the test for <= 0, so isfinite must reject it before lround.
    if (!dpi || !std::isfinite(*dpi) || *dpi <= 0) return 1;
    // 144 dpi is 1.5 and rounds to 2, 120 dpi is 1.25 and gives 1. The clamp lifts a result of 0,
    // as from 40 dpi, to 1.
    return static_cast<int>(std::clamp(std::lround(*dpi / 96.0), 1L, long{kMaxScale}));
}

ScreenMapping mappingFor(const std::vector<Monitor>& monitors, const std::string& wanted,
                         int scale) {
    // Without monitors the origin stays at the display's (0, 0), and primaryMonitor, whose result
    // would index an empty list, is not called.
    if (monitors.empty()) return ScreenMapping({}, scale);
    const Rect& primary = monitors[primaryMonitor(monitors, wanted)].rect;
    return ScreenMapping({primary.left, primary.top}, scale);
}

}  // namespace win16
