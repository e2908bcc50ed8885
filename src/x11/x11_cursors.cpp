/*
 * Cursors are made on first request and kept until the cache is destroyed, so the handles stay the
 * cache's own and callers must not free them. forImage() looks for an equal image first; on a miss
 * make() turns the pixels into two one-bit planes, and fromBits() uploads these as pixmaps and
 * joins them into a cursor. invisible() goes straight to fromBits() with an empty mask. Once the
 * connection is lost nothing new is made: the result is a cursor made earlier, or None.
 */
#include "x11_cursors.h"

#include <algorithm>

#include "x11_connection.h"

namespace win16::x11 {

namespace {

// The weights 3, 6 and 1 add up to 10, so the limit is 128 * 10. Pure red gives 765 and is dark,
// pure green gives 1530 and is light.
bool isDark(Pixel p) {
    unsigned luma = ((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF);
    return luma < 128 * 10;
}

// A bitmap row of X (least significant bit first, rows padded to whole bytes).
class BitPlane {
  public:
    BitPlane(int width, int height)
        : stride_((width + 7) / 8), bits_(static_cast<std::size_t>(stride_ * height), 0) {}
    void set(int x, int y) {
        // Pixel x = 10 sits in byte 1 of its row as bit 2, value 0x04. There is no range check, so
        // x and y must lie inside the plane.
        bits_[static_cast<std::size_t>(y * stride_ + x / 8)] |=
            static_cast<unsigned char>(1u << (x % 8));
    }
    const std::vector<unsigned char>& bits() const { return bits_; }

  private:
    int stride_;
    std::vector<unsigned char> bits_;
};

// Frees the pixmap on every way out of fromBits(), also when just one of the two could be made. A
// finished cursor no longer needs its pixmaps.
class PixmapHolder {
  public:
    PixmapHolder(Display* display, Pixmap pixmap) : display_(display), pixmap_(pixmap) {}
    ~PixmapHolder() {
        if (pixmap_ != None) XFreePixmap(display_, pixmap_);
    }
    PixmapHolder(const PixmapHolder&) = delete;
    PixmapHolder& operator=(const PixmapHolder&) = delete;
    Pixmap get() const { return pixmap_; }

  private:
    Display* display_;
    Pixmap pixmap_;
};

}  // namespace

CursorCache::~CursorCache() {
    if (!connection_.alive()) return;
    Display* display = connection_.display();
    for (const Entry& e : entries_) XFreeCursor(display, e.cursor);
    if (arrow_ != None) XFreeCursor(display, arrow_);
    if (invisible_ != None) XFreeCursor(display, invisible_);
}

Cursor CursorCache::arrow() {
    if (arrow_ == None && connection_.alive())
        arrow_ = XCreateFontCursor(connection_.display(), XC_left_ptr);
    return arrow_;
}

Cursor CursorCache::invisible() {
    if (invisible_ == None && connection_.alive()) {
        std::vector<unsigned char> empty(1, 0);
        invisible_ = fromBits(empty, empty, 1, 1, {0, 0});
    }
    return invisible_;
}

Cursor CursorCache::forImage(const IconImage& image) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&image](const Entry& e) {
        return e.image.color == image.color && e.image.mask == image.mask &&
               e.image.hotspot == image.hotspot;
    });
    if (it != entries_.end()) return it->cursor;
    Cursor cursor = make(image);
    // A failure is not stored, so the next request for the same image tries again.
    if (cursor != None) entries_.push_back({image, cursor});
    return cursor;
}

Cursor CursorCache::make(const IconImage& image) {
    int w = image.color.width();
    int h = image.color.height();
    if (w <= 0 || h <= 0 || image.mask.size() != static_cast<std::size_t>(w) * h) return None;
    BitPlane source(w, h);
    BitPlane mask(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool transparent = image.mask[static_cast<std::size_t>(y * w + x)] != 0;
            Pixel p = image.color.at(x, y);
            // Neither plane gets a bit here, so the screen shows through.
            if (transparent && p == 0) continue;
            mask.set(x, y);
            if (transparent || isDark(p)) source.set(x, y);  // source bits take the black
        }
    }
    // X refuses a hotspot outside the pixmap: in an image 32 pixels wide, x = 40 becomes 31.
    Point hot{std::clamp(image.hotspot.x, 0, w - 1), std::clamp(image.hotspot.y, 0, h - 1)};
    return fromBits(source.bits(), mask.bits(), w, h, hot);
}

Cursor CursorCache::fromBits(const std::vector<unsigned char>& source,
                             const std::vector<unsigned char>& mask, int width, int height,
                             Point hotspot) {
    if (!connection_.alive()) return None;
    Display* display = connection_.display();
    auto bitmap = [&](const std::vector<unsigned char>& bits) {
        return XCreateBitmapFromData(display, connection_.root(),
                                     reinterpret_cast<const char*>(bits.data()),
                                     static_cast<unsigned>(width), static_cast<unsigned>(height));
    };
    PixmapHolder sourcePixmap(display, bitmap(source));
    PixmapHolder maskPixmap(display, bitmap(mask));
    if (sourcePixmap.get() == None || maskPixmap.get() == None) return None;
    XColor black{};
    XColor white{};
    white.red = white.green = white.blue = 0xFFFF;
    black.flags = white.flags = DoRed | DoGreen | DoBlue;
    return XCreatePixmapCursor(display, sourcePixmap.get(), maskPixmap.get(), &black, &white,
                               static_cast<unsigned>(hotspot.x), static_cast<unsigned>(hotspot.y));
}

}  // namespace win16::x11
