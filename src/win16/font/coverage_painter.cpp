#include "font/coverage_painter.h"

#include <algorithm>

namespace win16 {

Pixel blendPixel(Pixel under, Pixel over, unsigned alpha) {
    auto channel = [&](int shift) {
        const unsigned u = (under >> shift) & 0xFFu;
        const unsigned o = (over >> shift) & 0xFFu;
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

void CoveragePainter::paint(Point at, int width, int height, const std::uint8_t* coverage) {
    const Rect mask = Rect::fromSize(at.x, at.y, width, height);
    for (int y = mask.top; y < mask.bottom; ++y) {
        spans_.clear();
        for (const Rect& c : clip_) {
            if (y < c.top || y >= c.bottom) continue;
            const int l = std::max(c.left, mask.left);
            const int r = std::min(c.right, mask.right);
            if (l < r) spans_.emplace_back(l, r);
        }
        std::sort(spans_.begin(), spans_.end());
        const std::uint8_t* maskRow = coverage + static_cast<std::ptrdiff_t>(y - at.y) * width;
        int done = mask.left;  // pixels left of this are painted already on this row
        for (auto [l, r] : spans_) {
            l = std::max(l, done);
            if (l >= r) continue;
            paintRow(y, l, r, maskRow, mask.left);
            done = r;
        }
    }
}

void CoveragePainter::paintRow(int y, int x0, int x1, const std::uint8_t* coverage, int maskLeft) {
    Pixel* px = row(y);
    for (int x = x0; x < x1; ++x) {
        const unsigned a = coverage[x - maskLeft];
        if (a == 0) continue;
        px[x] = a == 255 ? colour_ : blendPixel(px[x], colour_, a);
    }
    touched_ = touched_.unite(Rect{x0, y, x1, y + 1});
}

}  // namespace win16
