// Puts framebuffer pixels (32-bit XRGB) on an X drawable.
//
// On the usual 24- and 32-bit TrueColor visuals whose masks are 0xFF0000, 0x00FF00 and
// 0x0000FF the framebuffer already is a ZPixmap image: an XImage header is laid over its
// pixels and sent as it stands, with no copy. Any other TrueColor visual (16 or 15 bits, other
// masks) gets a converted copy of the dirty rectangle.
#pragma once

#include "bitmap.h"
#include "x11_xlib.h"

namespace win16::x11 {

// How an XRGB pixel becomes a pixel value of a TrueColor visual.
class PixelFormat {
  public:
    PixelFormat(unsigned long redMask, unsigned long greenMask, unsigned long blueMask);
    bool isXrgb() const { return xrgb_; }
    unsigned long convert(Pixel p) const;

  private:
    struct Channel {
        int shift = 0;
        unsigned long max = 0;
    };
    static Channel channelOf(unsigned long mask);
    static unsigned long scale(unsigned value, const Channel& c);

    Channel red_, green_, blue_;
    bool xrgb_;
};

class ImageWriter {
  public:
    ImageWriter(Display* display, const XVisualInfo& visual);
    // Copies `rect` of `framebuffer` to the same place of `drawable`; `rect` is clipped to the
    // framebuffer.
    void put(Drawable drawable, GC gc, const Bitmap& framebuffer, const Rect& rect) const;

  private:
    void putDirect(Drawable drawable, GC gc, const Bitmap& framebuffer, const Rect& r) const;
    void putConverted(Drawable drawable, GC gc, const Bitmap& framebuffer, const Rect& r) const;

    Display* display_;
    XVisualInfo visual_;
    PixelFormat format_;
};

}  // namespace win16::x11
