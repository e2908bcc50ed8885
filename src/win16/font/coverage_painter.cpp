/*
 * Paints one colour through a clip, a row at a time. The constructor cuts the clip rectangles to
 * the bitmap, and forEachSpan() turns those crossing a row into disjoint runs, which paint()
 * blends through a mask and fill() overwrites. Since the runs lie inside the bitmap, the row
 * pointers are used without further bounds checks.
 */
#include "font/coverage_painter.h"

#include <algorithm>

namespace win16 {

Pixel blendPixel(Pixel under, Pixel over, unsigned alpha) {
    auto channel = [&](int shift) {
        const unsigned u = (under >> shift) & 0xFFu;
        const unsigned o = (over >> shift) & 0xFFu;
        // Adding 127 rounds to the nearest step: 0 under 150 at alpha 100 is 15000 / 255 = 58.8
        // and comes out as 59.
        return (u * (255 - alpha) + o * alpha + 127) / 255;
    };
    return rgb(channel(16), channel(8), channel(0));
}

CoveragePainter::CoveragePainter(const DrawTarget& target, Pixel colour)
    : bitmap_(*target.bitmap), colour_(colour & 0xFFFFFFu) {
    for (const Rect& r : target.clip.rects()) {
        const Rect inside = r.intersect(bitmap_.bounds());
        if (!inside.empty()) clip_.push_back(inside);
    }
}

template <typename F>
void CoveragePainter::forEachSpan(const Rect& area, F&& f) {
    for (int y = area.top; y < area.bottom; ++y) {
        spans_.clear();
        for (const Rect& c : clip_) {
            if (y < c.top || y >= c.bottom) continue;
            const int l = std::max(c.left, area.left);
            const int r = std::min(c.right, area.right);
            if (l < r) spans_.emplace_back(l, r);
        }
        std::sort(spans_.begin(), spans_.end());
        int done = area.left;  // pixels left of this are painted already on this row
        for (auto [l, r] : spans_) {
            // Spans 2 to 10 and 5 to 14 give the runs 2 to 10 and 10 to 14; a span wholly inside
            // earlier ones ends up with l >= r and is dropped.
            l = std::max(l, done);
            if (l >= r) continue;
            f(y, l, r);
            touched_ = touched_.unite(Rect{l, y, r, y + 1});
            done = r;
        }
    }
}

void CoveragePainter::paint(Point at, int width, int height, const std::uint8_t* coverage) {
    forEachSpan(Rect::fromSize(at.x, at.y, width, height), [&](int y, int l, int r) {
        const std::uint8_t* maskRow = coverage + static_cast<std::ptrdiff_t>(y - at.y) * width;
        // The mask has its own origin at `at`, so columns clipped off on the left are skipped
        // here.
        blendRun(y, l, r, maskRow + (l - at.x));
    });
}

void CoveragePainter::fill(const Rect& area) {
    forEachSpan(area, [&](int y, int l, int r) {
        Pixel* px = bitmap_.row(y);
        std::fill(px + l, px + r, colour_);
    });
}

void CoveragePainter::blendRun(int y, int x0, int x1, const std::uint8_t* coverage) {
    Pixel* px = bitmap_.row(y);
    for (int x = x0; x < x1; ++x, ++coverage) {
        const unsigned a = *coverage;
        if (a == 0) continue;
        px[x] = a == 255 ? colour_ : blendPixel(px[x], colour_, a);
    }
}

}  // namespace win16
