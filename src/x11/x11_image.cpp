/*
 * Sends a rectangle of the framebuffer to a drawable, by one of two routes. put clips the
 * rectangle, then picks the direct route when the visual's masks and depth match the framebuffer's
 * layout, and otherwise converts pixel by pixel through PixelFormat. Both routes draw at the same
 * coordinates the pixels have in the framebuffer, and both return without drawing if the image
 * cannot be set up.
 */
#include "x11_image.h"

#include <bit>
#include <cstdlib>
#include <memory>

namespace win16::x11 {

namespace {

struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

}  // namespace

PixelFormat::PixelFormat(unsigned long redMask, unsigned long greenMask, unsigned long blueMask)
    : red_(channelOf(redMask)),
      green_(channelOf(greenMask)),
      blue_(channelOf(blueMask)),
      xrgb_(redMask == 0xFF0000 && greenMask == 0x00FF00 && blueMask == 0x0000FF) {}

PixelFormat::Channel PixelFormat::channelOf(unsigned long mask) {
    // An empty mask has no lowest bit to shift by; the zero channel makes scale return 0.
    if (mask == 0) return {};
    int shift = std::countr_zero(mask);
    // The 5-bit red mask 0xF800 gives shift 11 and max 31.
    return {shift, mask >> shift};
}

unsigned long PixelFormat::scale(unsigned value, const Channel& c) {
    // Adding 127 rounds to the nearest step: 128 with max 31 is 4095 / 255 = 16, shifted by 11 to
    // 0x8000.
    return ((value * c.max + 127) / 255) << c.shift;
}

unsigned long PixelFormat::convert(Pixel p) const {
    return scale((p >> 16) & 0xFF, red_) | scale((p >> 8) & 0xFF, green_) | scale(p & 0xFF, blue_);
}

ImageWriter::ImageWriter(Display* display, const XVisualInfo& visual)
    : display_(display),
      visual_(visual),
      format_(visual.red_mask, visual.green_mask, visual.blue_mask) {}

void ImageWriter::put(Drawable drawable, GC gc, const Bitmap& framebuffer, const Rect& rect) const {
    Rect r = rect.intersect(framebuffer.bounds());
    if (r.empty()) return;
    if (format_.isXrgb() && (visual_.depth == 24 || visual_.depth == 32))
        putDirect(drawable, gc, framebuffer, r);
    else
        putConverted(drawable, gc, framebuffer, r);
}

void ImageWriter::putDirect(Drawable drawable, GC gc, const Bitmap& framebuffer,
                            const Rect& r) const {
    // The header only borrows the pixels: XPutImage reads them, nothing frees them.
    XImage image{};
    image.width = framebuffer.width();
    image.height = framebuffer.height();
    image.format = ZPixmap;
    image.data = reinterpret_cast<char*>(const_cast<Pixel*>(framebuffer.pixels().data()));
    // Pixels are stored as native integers, so the order is the host's; Xlib swaps them if the
    // server's differs.
    image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = visual_.depth;
    // Relies on rows following each other without padding.
    image.bytes_per_line = framebuffer.width() * 4;
    image.bits_per_pixel = 32;
    image.red_mask = visual_.red_mask;
    image.green_mask = visual_.green_mask;
    image.blue_mask = visual_.blue_mask;
    // Fills in the functions Xlib needs for a header not made by XCreateImage, and rejects
    // inconsistent fields.
    if (!XInitImage(&image)) return;
    XPutImage(display_, drawable, gc, &image, r.left, r.top, r.left, r.top,
              static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()));
}

void ImageWriter::putConverted(Drawable drawable, GC gc, const Bitmap& framebuffer,
                               const Rect& r) const {
    // The image covers only the clipped rectangle, so it is read from 0,0 below. The final 0 lets
    // Xlib work out the padded row length, which the allocation then uses.
    std::unique_ptr<XImage, ImageDestroyer> image(XCreateImage(
        display_, visual_.visual, static_cast<unsigned>(visual_.depth), ZPixmap, 0, nullptr,
        static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()), 32, 0));
    if (!image) return;
    // XDestroyImage frees the data with free(), so it must come from malloc.
    image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) *
                                                 static_cast<std::size_t>(r.height())));
    if (!image->data) return;
    for (int y = 0; y < r.height(); ++y) {
        const Pixel* row = framebuffer.row(r.top + y) + r.left;
        for (int x = 0; x < r.width(); ++x) XPutPixel(image.get(), x, y, format_.convert(row[x]));
    }
    XPutImage(display_, drawable, gc, image.get(), 0, 0, r.left, r.top,
              static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()));
}

}  // namespace win16::x11
