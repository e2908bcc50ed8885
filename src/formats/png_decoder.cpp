/*
 * Recognises PNG data, reads its size from the header bytes and decodes it into 0xAARRGGBB pixels.
 * decodePng starts with pngSize, which starts with isPng, so the size limit is applied before
 * libpng sees the data or a pixel buffer is allocated. libpng then parses the header again, and
 * its size must agree with the one already checked.
 */
#include "png_decoder.h"

#include <png.h>

#include <memory>

#include "byte_reader.h"

namespace win16 {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// PNG stores numbers high byte first: 00 00 01 00 gives 256.
std::uint32_t bigEndian32(const ByteReader& r, std::uint64_t at) {
    return static_cast<std::uint32_t>(r.u8(at)) << 24 |
           static_cast<std::uint32_t>(r.u8(at + 1)) << 16 |
           static_cast<std::uint32_t>(r.u8(at + 2)) << 8 | r.u8(at + 3);
}

// libpng's simplified reader; the guard frees what it holds on every path.
struct PngImage {
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

}  // namespace

bool isPng(std::span<const std::uint8_t> data) {
    if (data.size() < sizeof kSignature) return false;
    for (std::size_t i = 0; i < sizeof kSignature; ++i) {
        if (data[i] != kSignature[i]) return false;
    }
    return true;
}

std::optional<PngSize> pngSize(std::span<const std::uint8_t> data) {
    ByteReader r(data);
    // Signature, then the IHDR chunk: length 13, type, width, height.
    if (!isPng(data) || !r.has(8, 8 + 8) || bigEndian32(r, 8) != 13 || r.u8(12) != 'I' ||
        r.u8(13) != 'H' || r.u8(14) != 'D' || r.u8(15) != 'R') {
        return std::nullopt;
    }
    std::uint32_t w = bigEndian32(r, 16), h = bigEndian32(r, 20);
    // The upper bound keeps the casts to int below from overflowing.
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return std::nullopt;
    return PngSize{static_cast<int>(w), static_cast<int>(h)};
}

std::optional<RgbaPicture> decodePng(std::span<const std::uint8_t> data, int maxSide) {
    std::optional<PngSize> size = pngSize(data);
    if (!size || size->width > maxSide || size->height > maxSide) return std::nullopt;
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, data.data(), data.size()))
        return std::nullopt;
    // The buffer below is sized from `size` while libpng writes by its own header, so the two must
    // match.
    if (png.image.width != static_cast<png_uint_32>(size->width) ||
        png.image.height != static_cast<png_uint_32>(size->height)) {
        return std::nullopt;
    }
    png.image.format = PNG_FORMAT_BGRA;  // as bytes B, G, R, A: one little-endian 0xAARRGGBB
    RgbaPicture out{size->width, size->height, {}};
    out.pixels.resize(static_cast<std::size_t>(size->width) *
                      static_cast<std::size_t>(size->height));
    std::vector<std::uint8_t> bytes(out.pixels.size() * 4);
    // Stride 0 means rows packed without gaps, top row first, which fits the four bytes a pixel
    // allotted above.
    if (!png_image_finish_read(&png.image, nullptr, bytes.data(), 0, nullptr)) return std::nullopt;
    // Bytes 10 20 30 FF become 0xFF302010.
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
        const std::uint8_t* p = bytes.data() + i * 4;
        out.pixels[i] = static_cast<std::uint32_t>(p[3]) << 24 |
                        static_cast<std::uint32_t>(p[2]) << 16 |
                        static_cast<std::uint32_t>(p[1]) << 8 | p[0];
    }
    return out;
}

}  // namespace win16
