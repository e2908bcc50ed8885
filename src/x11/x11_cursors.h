// X cursors for the platform's cursor images. A monochrome cursor image becomes a two-colour
// X cursor: dark colour pixels black, light ones white, shown where the AND mask is 0; pixels
// the AND mask lets through but whose colour would invert the screen, which X cannot do, are
// shown black so the outline stays visible. Each distinct image is made once and kept.
#pragma once

#include <vector>

#include "bitmap.h"
#include "x11_xlib.h"

namespace win16::x11 {

class Connection;

class CursorCache {
  public:
    explicit CursorCache(Connection& connection) : connection_(connection) {}
    ~CursorCache();
    CursorCache(const CursorCache&) = delete;
    CursorCache& operator=(const CursorCache&) = delete;

    Cursor arrow();
    Cursor invisible();
    // None when the image is empty or the cursor cannot be made.
    Cursor forImage(const IconImage& image);

  private:
    Cursor make(const IconImage& image);
    Cursor fromBits(const std::vector<unsigned char>& source,
                    const std::vector<unsigned char>& mask, int width, int height, Point hotspot);

    struct Entry {
        IconImage image;
        Cursor cursor;
    };
    Connection& connection_;
    std::vector<Entry> entries_;
    Cursor arrow_ = None;
    Cursor invisible_ = None;
};

}  // namespace win16::x11
