// SVG pictures through librsvg, the desktop's own renderer, loaded with dlopen. Only the
// short-lived drawing process (svg_child.h) loads it: librsvg brings glib, cairo, pango and
// their threads, and a hostile picture can make it crash or spin.
//
// A picture is drawn into a square of `side` pixels, its aspect kept and centred, with
// nothing loaded from outside the bytes (no base location is given, so references to other
// files are refused).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "png_decoder.h"
#include "resource/svg_renderer.h"

namespace win16 {

class RsvgLibrary {
  public:
    RsvgLibrary();
    ~RsvgLibrary();
    RsvgLibrary(const RsvgLibrary&) = delete;
    RsvgLibrary& operator=(const RsvgLibrary&) = delete;

    // Whether SVG pictures can be drawn; loads the library, and names what is missing in
    // `problem` when it cannot.
    bool load(std::string& problem);

    // The picture, unpremultiplied; nothing when it is broken, `side` is outside 1 to
    // kMaxSvgSide, or the library is not loaded.
    std::optional<RgbaPicture> render(std::span<const std::uint8_t> data, int side) const;

  private:
    struct Library;
    std::unique_ptr<Library> library_;  // null until loaded, or when it cannot load
};

}  // namespace win16
