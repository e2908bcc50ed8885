// The raised button face that every slot shows: pixel (x, y) of its 38 x 38 square as
// 0xRRGGBB, a black frame, white above and left, dark grey below and right, the mitred
// corners light grey; nothing for the inner 32 x 32 that the slot's icon covers.
#pragma once

#include <cstdint>
#include <optional>

namespace test_support {

inline std::optional<std::uint32_t> slotFacePixel(int x, int y) {
    constexpr std::uint32_t black = 0x000000, white = 0xFFFFFF, dark = 0x808080, light = 0xC0C0C0;
    if (x == 0 || y == 0 || x == 37 || y == 37) return black;
    constexpr int mitres[][2] = {{1, 1},  {2, 2},  {36, 1},  {35, 2},
                                 {1, 36}, {2, 35}, {35, 35}, {36, 36}};
    for (const auto& m : mitres)
        if (x == m[0] && y == m[1]) return light;
    if ((y >= 35 && x >= 2) || (x >= 35 && y >= 2)) return dark;
    if (y <= 2 || x <= 2) return white;
    return std::nullopt;
}

}  // namespace test_support
