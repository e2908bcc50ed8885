// Pixel stores of the platform. Every picture in memory is 32-bit XRGB (0x00RRGGBB):
// window framebuffers, bitmaps selected into memory contexts, decoded icons and cursors.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry.h"

namespace win16 {

using Pixel = std::uint32_t;

constexpr Pixel rgb(unsigned r, unsigned g, unsigned b) {
    return ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}

class Bitmap {
  public:
    Bitmap() = default;
    Bitmap(int width, int height, Pixel fill = 0)
        : width_(width),
          height_(height),
          pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

    int width() const { return width_; }
    int height() const { return height_; }
    Rect bounds() const { return {0, 0, width_, height_}; }
    Pixel at(int x, int y) const { return pixels_[index(x, y)]; }
    void set(int x, int y, Pixel p) { pixels_[index(x, y)] = p; }
    Pixel* row(int y) { return pixels_.data() + index(0, y); }
    const Pixel* row(int y) const { return pixels_.data() + index(0, y); }
    const std::vector<Pixel>& pixels() const { return pixels_; }
    friend bool operator==(const Bitmap&, const Bitmap&) = default;

  private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }
    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
};

// Copies `part` of `from` into `to` with its top-left corner at `at`, clipped to both.
void copyPixels(Bitmap& to, Point at, const Bitmap& from, const Rect& part);
// Fills `area` of `to`, clipped to it.
void fillPixels(Bitmap& to, const Rect& area, Pixel pixel);

// An icon or cursor image ready to draw: the colour (XOR) picture and the AND mask, one
// byte per pixel, 1 where the screen shows through. A masked pixel whose colour is not black
// inverts the screen, as the AND/XOR rule gives.
struct IconImage {
    Bitmap color;
    std::vector<std::uint8_t> mask;  // width * height entries
    Point hotspot;                   // cursors only
    // The same icon with N x N pixels for each of these, from a picture that has them (an SVG
    // drawing, a larger PNG), shown where the screen has N device pixels to a program pixel.
    std::shared_ptr<const IconImage> detail;
};

}  // namespace win16
