// Clip regions may hold overlapping rectangles; the painter first cuts them into disjoint
// pieces so that no pixel is written twice, which matters for the XOR half of DrawIcon and
// for blending.
#include "gdi/painter.h"

#include <cstring>

namespace win16 {

namespace {

// Appends the parts of `r` that lie outside `hole`.
void subtract(const Rect& r, const Rect& hole, std::vector<Rect>& out) {
    // Everything in `r` but the hole survives as up to four pieces. The upper and lower ones take
    // the full width and the side ones only the height of `cut`, so no two pieces share a pixel.
    // With `r` {0, 0, 10, 10} and a hole {3, 3, 6, 6} the pieces hold 30, 40, 9 and 12 pixels: 91,
    // which is 100 less the hole's 9.
    Rect cut = r.intersect(hole);
    if (cut.empty()) {
        out.push_back(r);
        return;
    }
    const Rect pieces[] = {
        {r.left, r.top, r.right, cut.top},          // above
        {r.left, cut.bottom, r.right, r.bottom},    // below
        {r.left, cut.top, cut.left, cut.bottom},    // left
        {cut.right, cut.top, r.right, cut.bottom},  // right
    };
    for (const Rect& p : pieces) {
        if (!p.empty()) out.push_back(p);
    }
}

// Rectangles in `done` never overlap: each new one is cut to `limit`, then loses whatever the
// earlier ones already cover, and only the rest is added. A duplicate rectangle therefore adds
// nothing.
std::vector<Rect> disjoint(const Region& region, const Rect& limit) {
    std::vector<Rect> done;
    for (const Rect& r : region.rects()) {
        std::vector<Rect> pieces{r.intersect(limit)};
        for (const Rect& have : done) {
            std::vector<Rect> next;
            for (const Rect& p : pieces) {
                if (!p.empty()) subtract(p, have, next);
            }
            pieces = std::move(next);
        }
        for (const Rect& p : pieces) {
            if (!p.empty()) done.push_back(p);
        }
    }
    return done;
}

// Mixes the three low bytes separately; bits above them come out zero. Adding 127 before the
// division rounds to the nearest value: 10 under 20 at alpha 200 is (550 + 4000 + 127) / 255 = 18,
// where plain truncation gives 17.
Pixel blend(Pixel under, Pixel over, unsigned alpha) {
    auto channel = [&](int shift) {
        unsigned a = (under >> shift) & 0xFF, b = (over >> shift) & 0xFF;
        return ((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
    };
    return channel(16) | channel(8) | channel(0);
}

}  // namespace

Painter::Painter(const DrawTarget& target) : bitmap_(target.bitmap), origin_(target.origin) {
    // With no bitmap `clip_` stays empty, so the drawing calls write nothing and return an empty
    // rectangle.
    if (!bitmap_) return;
    std::span<const Rect> rects = target.clip.rects();
    if (rects.size() == 1) {
        single_ = rects[0].intersect(bitmap_->bounds());
        if (!single_.empty()) clip_ = std::span<const Rect>(&single_, 1);
    } else {
        pieces_ = disjoint(target.clip, bitmap_->bounds());
        clip_ = pieces_;
    }
}

// Calls `f` once for each non-empty piece, in bitmap pixels. The pieces lie inside the bitmap, so
// callers index rows without further checks. The result is a bounding box and may span gaps
// between pieces.
template <typename F>
Rect Painter::forEachClipped(const Rect& box, F&& f) {
    Rect touched;
    for (const Rect& c : clip_) {
        Rect part = c.intersect(box);
        if (part.empty()) continue;
        f(part);
        touched = touched.unite(part);
    }
    return touched;
}

Rect Painter::fill(const Rect& rect, Pixel color) {
    return forEachClipped(rect.offset(origin_.x, origin_.y), [&](const Rect& part) {
        for (int y = part.top; y < part.bottom; ++y) {
            Pixel* row = bitmap_->row(y);
            std::fill(row + part.left, row + part.right, color);
        }
    });
}

Rect Painter::fill(const Region& region, Pixel color) {
    Region inside;
    // Overlaps are removed after the move to bitmap pixels, because the limit is the bitmap's
    // bounds. The loop below takes the origin off again, since the rectangle fill adds it back.
    for (const Rect& r : region.rects()) inside.add(r.offset(origin_.x, origin_.y));
    Rect touched;
    for (const Rect& r : disjoint(inside, bitmap_ ? bitmap_->bounds() : Rect{})) {
        touched = touched.unite(fill(r.offset(-origin_.x, -origin_.y), color));
    }
    return touched;
}

Rect Painter::blit(Point to, const Bitmap& source, const Rect& from) {
    Rect src = from.intersect(source.bounds());
    if (src.empty() || !bitmap_) return {};
    // When clipping cuts the source's left or top, the destination moves by the same amount. A
    // `from.left` of -3 drawn at x = 10 with origin 0 starts at x = 13.
    Point dst{to.x + origin_.x + (src.left - from.left), to.y + origin_.y + (src.top - from.top)};
    Rect box = Rect::fromSize(dst.x, dst.y, src.width(), src.height());
    const Bitmap* pixels = &source;
    Bitmap copy;
    if (&source == bitmap_ && !box.intersect(src).empty()) {
        // Same bitmap, overlapping: read from a copy so no source pixel is overwritten first.
        copy = Bitmap(src.width(), src.height());
        for (int y = 0; y < src.height(); ++y) {
            std::memcpy(copy.row(y), source.row(src.top + y) + src.left,
                        static_cast<std::size_t>(src.width()) * sizeof(Pixel));
        }
        pixels = &copy;
        // `src` must now describe the copy, whose corner is (0, 0), before `dx` and `dy` are
        // derived from it.
        src = copy.bounds();
    }
    int dx = src.left - dst.x, dy = src.top - dst.y;
    return forEachClipped(box, [&](const Rect& part) {
        for (int y = part.top; y < part.bottom; ++y) {
            std::memmove(bitmap_->row(y) + part.left, pixels->row(y + dy) + part.left + dx,
                         static_cast<std::size_t>(part.width()) * sizeof(Pixel));
        }
    });
}

Rect Painter::drawIcon(Point at, const IconImage& icon) {
    const Bitmap& color = icon.color;
    // The mask needs exactly one byte for each colour pixel, row by row; otherwise nothing is
    // drawn.
    if (icon.mask.size() != color.pixels().size() || !bitmap_) return {};
    Point dst{at.x + origin_.x, at.y + origin_.y};
    Rect box = Rect::fromSize(dst.x, dst.y, color.width(), color.height());
    return forEachClipped(box, [&](const Rect& part) {
        for (int y = part.top; y < part.bottom; ++y) {
            int sy = y - dst.y;
            const std::uint8_t* mask =
                icon.mask.data() +
                static_cast<std::size_t>(sy) * static_cast<std::size_t>(color.width());
            Pixel* row = bitmap_->row(y);
            for (int x = part.left; x < part.right; ++x) {
                int sx = x - dst.x;
                Pixel c = color.at(sx, sy);
                row[x] = mask[sx] ? (row[x] ^ c) : c;
            }
        }
    });
}

std::vector<std::uint8_t> discCoverage(const Rect& box, double cx, double cy, double r) {
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(box.width()) *
                                   static_cast<std::size_t>(box.height()));
    std::size_t i = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            int hits = 0;
            for (int s = 0; s < 16; ++s) {
                // The samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel on both axes; `s % 4`
                // picks the column and `s / 4` the row.
                const double dx = x + (s % 4 + 0.5) / 4 - cx, dy = y + (s / 4 + 0.5) / 4 - cy;
                hits += dx * dx + dy * dy <= r * r;
            }
            // Scales 0 to 16 hits to 0 to 255, rounding down: 8 hits give 127, and 16 give exactly
            // 255, which drawCoverage stores without blending.
            mask[i++] = static_cast<std::uint8_t>(hits * 255 / 16);
        }
    }
    return mask;
}

Rect Painter::drawCoverage(Point at, Size size, const std::uint8_t* coverage, int stride,
                           Pixel color) {
    if (!coverage || !bitmap_ || stride < size.width) return {};
    Point dst{at.x + origin_.x, at.y + origin_.y};
    Rect box = Rect::fromSize(dst.x, dst.y, size.width, size.height);
    return forEachClipped(box, [&](const Rect& part) {
        for (int y = part.top; y < part.bottom; ++y) {
            const std::uint8_t* cov = coverage + static_cast<std::ptrdiff_t>(y - dst.y) * stride;
            Pixel* row = bitmap_->row(y);
            for (int x = part.left; x < part.right; ++x) {
                unsigned a = cov[x - dst.x];
                // Pixels of coverage 0 are left alone but still count in the returned box.
                if (a) row[x] = a == 255 ? color : blend(row[x], color, a);
            }
        }
    });
}

}  // namespace win16
