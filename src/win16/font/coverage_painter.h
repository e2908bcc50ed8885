// Blends coverage masks, or fills rectangles, in one colour onto a draw target's bitmap,
// inside its clip.
//
// The clip is a list of rectangles that may overlap. So that no pixel is blended twice,
// each row is painted as the union of the clip rectangles crossing it: their spans on that
// row are sorted and merged before any pixel is touched.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "bitmap.h"
#include "gdi/draw_target.h"
#include "geometry.h"

namespace win16 {

class CoveragePainter {
  public:
    // `target.bitmap` must be set. The clip is taken as it is now, cut to the bitmap.
    CoveragePainter(const DrawTarget& target, Pixel colour);

    // Paints a `width` × `height` mask whose top-left lands on bitmap pixel `at`.
    void paint(Point at, int width, int height, const std::uint8_t* coverage);
    // Fills `area` (bitmap pixels) with the colour.
    void fill(const Rect& area);
    void setColour(Pixel colour) { colour_ = colour & 0xFFFFFFu; }
    // Bitmap pixels that paint() changed or could have changed, as one rectangle.
    Rect touched() const { return touched_; }

  private:
    // Calls f(y, left, right) for each run of pixels of `area` inside the clip, each pixel
    // once.
    template <typename F>
    void forEachSpan(const Rect& area, F&& f);
    void blendRun(int y, int x0, int x1, const std::uint8_t* coverage);

    Bitmap& bitmap_;
    Pixel colour_;
    std::vector<Rect> clip_;
    std::vector<std::pair<int, int>> spans_;  // scratch for one row
    Rect touched_;
};

// `over` laid over `under` with `alpha` of 255.
Pixel blendPixel(Pixel under, Pixel over, unsigned alpha);

}  // namespace win16
