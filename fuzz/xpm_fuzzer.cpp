// XPM pictures: the string cutter, the values line, the colour table and the rows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "xpm_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr int kSide = 64;
    auto picture = win16::decodeXpm({data, size}, kSide);
    if (!picture) return 0;
    if (picture->width < 1 || picture->height < 1 || picture->width > kSide ||
        picture->height > kSide ||
        picture->pixels.size() != static_cast<std::size_t>(picture->width * picture->height))
        std::abort();
    return 0;
}
