// Text art: the source of the program's pictures.
//
// A file holds a few header lines, a legend and the picture, one character per pixel:
//
//   # comment
//   kind icon                 icon (.ico, 4 bpp), cursor (.cur, 1 bpp) or bitmap (.bmp, 4 bpp)
//   size 32 32
//   hotspot 16 16             cursors only
//   colour K black            a legend entry: character, colour name
//   pixels
//   KKKK....                  `height` rows of `width` characters
//
// Colours are the sixteen of the standard palette by name (black, maroon, green, olive,
// navy, purple, teal, silver, grey, red, lime, yellow, blue, fuchsia, aqua, white), plus
// transparent (icons and cursors) and inverted (cursors: the screen shows inverted).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

enum class Kind { Icon, Cursor, Bitmap };

// Palette indexes 0-15; the two special values follow.
constexpr int kTransparent = 16;
constexpr int kInverted = 17;

struct Picture {
    Kind kind = Kind::Icon;
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<int> pixels;  // width * height entries, top row first

    int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

struct Rgb {
    std::uint8_t r, g, b;
};

// The standard 16-colour palette in its usual order.
const Rgb& standardColour(int index);

// Parses `text` (read from `file`, named in errors); on failure returns false and sets
// `error` to "file:line: message".
bool parse(const std::string& text, const std::string& file, Picture& out, std::string& error);

}  // namespace art
