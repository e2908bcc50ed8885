/*
 * Moves pictures between Bitmap and PNG files with libpng's simplified API. Both directions go
 * through a byte vector of packed rows, three bytes a pixel, and keep the png_image in a guard. A
 * failure returns false or nothing with its reason in `error`; success leaves `error` untouched.
 */
#include "png_file.h"

#include <png.h>

#include <cstdint>
#include <vector>

namespace win16 {

namespace {

constexpr png_uint_32 kMaxSide = 16384;
// The side limit alone would let through 16384 x 16384, which is 256 Mi pixels.
constexpr std::uint64_t kMaxArea = 64ull * 1024 * 1024;

// png_image holds libpng's state between begin and finish; this frees it on every path.
struct ImageGuard {
    png_image image{};
    // libpng checks the version, so it is set before any call.
    ImageGuard() { image.version = PNG_IMAGE_VERSION; }
    ~ImageGuard() { png_image_free(&image); }
};

}  // namespace

bool writePng(const Bitmap& bitmap, const std::string& path, std::string& error) {
    if (bitmap.width() <= 0 || bitmap.height() <= 0) {
        error = "empty picture";
        return false;
    }
    std::vector<std::uint8_t> rgb;
    rgb.reserve(bitmap.pixels().size() * 3);
    // Red is bits 16 to 23, so 0x112233 gives 0x11, 0x22, 0x33; the cast drops higher bits.
    for (Pixel p : bitmap.pixels()) {
        rgb.push_back(static_cast<std::uint8_t>(p >> 16));
        rgb.push_back(static_cast<std::uint8_t>(p >> 8));
        rgb.push_back(static_cast<std::uint8_t>(p));
    }
    ImageGuard g;
    g.image.width = static_cast<png_uint_32>(bitmap.width());
    g.image.height = static_cast<png_uint_32>(bitmap.height());
    g.image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&g.image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
        error = path + ": " + g.image.message;
        return false;
    }
    return true;
}

std::optional<Bitmap> readPng(const std::string& path, std::string& error) {
    ImageGuard g;
    if (!png_image_begin_read_from_file(&g.image, path.c_str())) {
        error = path + ": " + g.image.message;
        return std::nullopt;
    }
    // Checked before the buffer is allocated; the 64-bit product cannot wrap.
    if (g.image.width == 0 || g.image.height == 0 || g.image.width > kMaxSide ||
        g.image.height > kMaxSide || std::uint64_t{g.image.width} * g.image.height > kMaxArea) {
        error = path + ": picture too large";
        return std::nullopt;
    }
    // Must follow begin, which fills in the file's own format, and precede PNG_IMAGE_SIZE, which
    // depends on it.
    g.image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(g.image));
    // Without a background, libpng composes alpha onto the buffer's contents; the vector starts
    // zeroed, so transparent pixels turn black.
    if (!png_image_finish_read(&g.image, nullptr, rgb.data(), 0, nullptr)) {
        error = path + ": " + g.image.message;
        return std::nullopt;
    }
    Bitmap out(static_cast<int>(g.image.width), static_cast<int>(g.image.height));
    const std::uint8_t* p = rgb.data();
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x, p += 3) out.set(x, y, win16::rgb(p[0], p[1], p[2]));
    }
    return out;
}

}  // namespace win16
