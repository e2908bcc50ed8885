/*
 * Keeps a region's rectangle list short: a rectangle covered by a single other one is not kept,
 * and a seventeenth collapses the list to one bounding box.
 */
#include "geometry.h"

namespace win16 {

void Region::add(const Rect& r) {
    if (r.empty()) return;
    for (const Rect& have : rects()) {
        if (have.intersect(r) == r) return;  // already covered
    }
    // Removing these first may free a slot, so a full list need not collapse.
    auto kept = std::remove_if(rects_.begin(), rects_.begin() + count_,
                               [&](const Rect& have) { return r.intersect(have) == have; });
    count_ = static_cast<std::size_t>(kept - rects_.begin());
    if (count_ == kMaxRects) {
        rects_[0] = bounds().unite(r);
        count_ = 1;
        return;
    }
    rects_[count_++] = r;
}

Rect Region::bounds() const {
    Rect b;
    for (const Rect& r : rects()) b = b.unite(r);
    return b;
}

Region Region::intersect(const Rect& clip) const {
    Region out;
    for (const Rect& r : rects()) out.add(r.intersect(clip));
    return out;
}

}  // namespace win16
