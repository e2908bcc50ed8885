// Decoders of device-independent bitmaps (DIBs): .bmp files, and the pictures inside icons
// and cursors. Headers: the 12-byte core header and the 40-byte info header (and its longer
// successors). Depths 1, 4, 8, 16, 24 and 32, uncompressed or with channel bit fields (16 and
// 32), rows bottom-up or top-down. Sizes, counts and offsets are checked against the data before
// anything is read or allocated; bad input gives nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bitmap.h"

namespace win16 {

constexpr int kMaxBitmapSide = 4096;

// A .bmp file: file header, DIB header, palette, bits.
std::optional<Bitmap> decodeBmpFile(std::span<const std::uint8_t> file);

// The header at the start of a DIB, checked, before any pixel is read.
struct DibHeader {
    int width = 0;
    int height = 0;  // rows stored, always positive
    bool topDown = false;
    int bpp = 0;
    std::uint64_t headerBytes = 0;
    std::uint64_t paletteEntries = 0;
    std::uint64_t paletteEntryBytes = 4;  // 3 with the core header
    // Red, green, blue and alpha masks of 16 bpp and of bit-field pictures (alpha 0: none).
    std::array<std::uint32_t, 4> masks{};
    bool bitFields = false;

    std::uint64_t paletteBytes() const { return paletteEntries * paletteEntryBytes; }
};

// Nothing for a header that is cut, unsupported, or wider or taller than the bounds.
std::optional<DibHeader> readDibHeader(std::span<const std::uint8_t> dib, int maxWidth,
                                       int maxHeight);

// Bytes per stored row of `width` pixels at `bpp`, rows padded to four bytes.
std::uint64_t dibStride(int width, int bpp);

// The palette that follows the header; empty entries beyond the data are never read.
std::optional<std::vector<Pixel>> readDibPalette(std::span<const std::uint8_t> dib,
                                                 const DibHeader& header);

// The first `rows` rows of picture (in top-to-bottom order) from `bits`, which holds the
// stored rows. `alpha`, when given, receives the alpha byte of each pixel (32 bpp; 255
// otherwise). Nothing when the rows do not fit in `bits`. Palette indexes past the palette
// read as black.
std::optional<Bitmap> decodeDibBits(const DibHeader& header, const std::vector<Pixel>& palette,
                                    std::span<const std::uint8_t> bits, int rows,
                                    std::vector<std::uint8_t>* alpha = nullptr);

}  // namespace win16
