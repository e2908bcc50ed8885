#include "bitmap.h"

#include <algorithm>

namespace win16 {

void copyPixels(Bitmap& to, Point at, const Bitmap& from, const Rect& part) {
    Rect source = part.intersect(from.bounds());
    // Where the source lands, clipped to the target, and back to the source it reads.
    Rect target = source.offset(at.x - part.left, at.y - part.top).intersect(to.bounds());
    if (target.empty()) return;
    const int dx = part.left - at.x, dy = part.top - at.y;
    for (int y = target.top; y < target.bottom; ++y) {
        const Pixel* in = from.row(y + dy) + target.left + dx;
        std::copy(in, in + target.width(), to.row(y) + target.left);
    }
}

void fillPixels(Bitmap& to, const Rect& area, Pixel pixel) {
    Rect shown = area.intersect(to.bounds());
    if (shown.empty()) return;
    for (int y = shown.top; y < shown.bottom; ++y)
        std::fill(to.row(y) + shown.left, to.row(y) + shown.right, pixel);
}

}  // namespace win16
