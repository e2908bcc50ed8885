// XPM pictures (the X PixMap text format of older desktop icons), decoded to RGBA.
//
// A file starts with the comment "/* XPM */" and holds C string literals: the values line
// "width height colours chars-per-pixel [hot-x hot-y]", one line per colour (its key of
// chars-per-pixel characters, then context/colour pairs: "c" colour, "g" grey, "g4", "m"
// mono, "s" symbolic name), then one line per pixel row. The colour is taken from the "c"
// context, else "g", "g4", "m"; "None" is transparent; #RGB, #RRGGBB, #RRRRGGGGBBBB, a
// small table of X colour names and gray0 to gray100 are understood, any other name refuses
// the picture.
//
// Limits, checked before anything is allocated by them: the file size (kMaxXpmBytes), sides
// up to `maxSide`, 1 to 4 chars per pixel, at most kMaxXpmColours colours, and exactly the
// lines the values line announces, each row exactly width x chars-per-pixel long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "png_decoder.h"

namespace win16 {

constexpr std::size_t kMaxXpmBytes = 4u << 20;
constexpr std::size_t kMaxXpmColours = 4096;

bool isXpm(std::span<const std::uint8_t> data);

// Nothing for a broken picture or one wider or taller than `maxSide`.
std::optional<RgbaPicture> decodeXpm(std::span<const std::uint8_t> data, int maxSide);

}  // namespace win16
