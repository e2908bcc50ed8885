// PNG pictures, as icon files may hold them, decoded through libpng's memory reader.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace win16 {

bool isPng(std::span<const std::uint8_t> data);

struct PngSize {
    int width = 0;
    int height = 0;
};

// The size from the header, without decoding; nothing for a broken header.
std::optional<PngSize> pngSize(std::span<const std::uint8_t> data);

struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, top row first
};

// Nothing for a broken picture or one wider or taller than `maxSide`.
std::optional<RgbaPicture> decodePng(std::span<const std::uint8_t> data, int maxSide);

}  // namespace win16
