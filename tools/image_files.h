// Writers of the picture files that the resource script names: .ico (4 bpp with an AND
// mask), .cur (1 bpp with a hot spot) and .bmp (4 bpp), all in the standard 16-colour palette;
// and of the PNG icons that desktops show for the installed program.
#pragma once

#include <cstdint>
#include <vector>

#include "art.h"

namespace art {

using Bytes = std::vector<std::uint8_t>;

Bytes writeIco(const Picture& picture);
Bytes writeCur(const Picture& picture);
Bytes writeBmp(const Picture& picture);
// 8-bit RGBA, each pixel a `scale` x `scale` square (so larger sizes stay crisp), transparent
// pixels fully transparent. Empty when libpng fails.
Bytes writePng(const Picture& picture, int scale);
// `rgba`, width * height pixels of 8-bit red, green, blue and alpha, row by row. Empty when
// libpng fails.
Bytes encodePng(int width, int height, const Bytes& rgba);

}  // namespace art
