// The one place that writes pixels. A Painter draws into a DrawTarget: logical coordinates
// are moved by the target's origin, and every write is clipped to the target's clip region
// and to its bitmap. Each operation returns the bounding box of the bitmap pixels it wrote
// (empty when it covered none), which is what a window context reports to the display.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "bitmap.h"
#include "gdi/draw_target.h"

namespace win16 {

// The coverage of `box`'s pixels by a disc of radius `r` centred at (cx, cy), in the same
// coordinates, sampled 4 x 4 times a pixel for smooth edges: a map for drawCoverage, one
// byte a pixel, `box.width()` bytes a row.
std::vector<std::uint8_t> discCoverage(const Rect& box, double cx, double cy, double r);

class Painter {
  public:
    explicit Painter(const DrawTarget& target);
    Painter(const Painter&) = delete;  // clip_ may point into the object
    Painter& operator=(const Painter&) = delete;

    // Fills `rect` (logical) with `color`.
    Rect fill(const Rect& rect, Pixel color);
    // Fills every rectangle of `region` (logical) with `color`.
    Rect fill(const Region& region, Pixel color);
    // Copies `from` (pixels of `source`, clipped to it) with its top-left corner at `to`
    // (logical). `source` may be the target's own bitmap; overlapping areas copy as if
    // through a separate buffer.
    Rect blit(Point to, const Bitmap& source, const Rect& from);
    // Draws `icon` with its top-left corner at `at` by the AND/XOR rule: where the mask is 0
    // the colour replaces the pixel, where it is 1 the pixel is XORed with the colour (so a
    // black colour leaves it, a white one inverts it).
    Rect drawIcon(Point at, const IconImage& icon);
    // Blends `color` over the pixels of a `size` box at `at` by an 8-bit coverage map
    // (`stride` bytes a row; 0 keeps the pixel, 255 replaces it): anti-aliased glyphs.
    Rect drawCoverage(Point at, Size size, const std::uint8_t* coverage, int stride, Pixel color);

  private:
    // The clip rectangles that meet `box` (bitmap pixels), each cut to it.
    template <typename F>
    Rect forEachClipped(const Rect& box, F&& f);

    Bitmap* bitmap_;
    Point origin_;
    // Disjoint, inside the bitmap. A clip of one rectangle, the common case, needs no
    // allocation: clip_ then views single_.
    Rect single_;
    std::vector<Rect> pieces_;
    std::span<const Rect> clip_;
};

}  // namespace win16
