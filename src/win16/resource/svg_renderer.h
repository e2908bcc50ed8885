// SVG pictures through librsvg, the desktop's own renderer, loaded with dlopen the first time
// a picture is drawn: librsvg brings glib and cairo with it, so a run that draws no SVG maps
// none of them and starts as fast as it would without. The library stays loaded until the
// process ends (glib cannot be unloaded). When it cannot be loaded, one message goes to
// stderr and every SVG picture is one that cannot be drawn; nothing fails.
//
// A picture is drawn into a square of `side` pixels, its aspect kept and centred, with
// nothing loaded from outside the bytes (no base location is given, so references to other
// files are refused).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "png_decoder.h"

namespace win16 {

// An SVG document: after an optional byte-order mark, white space, XML declaration, comments
// and document type, the first element is <svg>.
bool isSvg(std::span<const std::uint8_t> data);

class SvgRenderer {
  public:
    SvgRenderer();
    ~SvgRenderer();
    SvgRenderer(const SvgRenderer&) = delete;
    SvgRenderer& operator=(const SvgRenderer&) = delete;

    // Whether librsvg has been looked for yet (found or not).
    bool loaded() const { return tried_; }
    // Whether SVG pictures can be drawn; loads the library.
    bool available();

    // The picture, unpremultiplied; nothing when it is broken, `side` is outside 1 to 256,
    // or librsvg is missing.
    std::optional<RgbaPicture> render(std::span<const std::uint8_t> data, int side);

  private:
    struct Library;
    std::unique_ptr<Library> library_;  // null until first use, or when it cannot load
    bool tried_ = false;
};

}  // namespace win16
