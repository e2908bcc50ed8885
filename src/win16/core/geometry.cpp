/*
 * Keeps a region as a short list of rectangles, which may overlap, and reduces it to their
 * bounding box when the list grows too long.
 */
#include "core/geometry.h"

namespace win16 {

namespace {
constexpr std::size_t kMaxRects = 16;  // beyond this the region becomes its bounding box
}

void Region::add(const Rect& r) {
    if (r.empty()) return;
    for (const Rect& have : rects_) {
        if (have.intersect(r) == r) return;  // already covered
    }
    std::erase_if(rects_, [&](const Rect& have) { return r.intersect(have) == have; });
    rects_.push_back(r);
    // The 17th rectangle collapses the list to one, which may cover points that were never added.
    if (rects_.size() > kMaxRects) {
        Rect all = bounds();
        rects_.assign(1, all);
    }
}

Rect Region::bounds() const {
    Rect b;
    for (const Rect& r : rects_) b = b.unite(r);
    return b;
}

Region Region::intersect(const Rect& clip) const {
    Region out;
    for (const Rect& r : rects_) out.add(r.intersect(clip));
    return out;
}

}  // namespace win16
