// PNG files of 32-bit pictures, through libpng: screenshots of the headless screen and the
// golden images of tests. Pixels are stored as 8-bit RGB; a picture with alpha is flattened
// when read.
#pragma once

#include <optional>
#include <string>

#include "bitmap.h"

namespace win16 {

// Writes `bitmap` to `path`; false with a one-line reason in `error` on failure.
bool writePng(const Bitmap& bitmap, const std::string& path, std::string& error);
// Reads a PNG file; nothing with a reason in `error` for a missing, damaged or oversized file
// (more than 16384 pixels a side or 64 Mi pixels in all).
std::optional<Bitmap> readPng(const std::string& path, std::string& error);

}  // namespace win16
