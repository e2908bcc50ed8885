// What every icon fuzz target checks of a source: each icon it gives is a whole 32 x 32
// image, and no icon lies past its count. A broken promise aborts, which libFuzzer reports.
#pragma once

#include <cstdlib>

#include "icon_source.h"

namespace fuzz {

// More would make each input slow without reaching new code.
constexpr std::size_t kIconsTried = 16;

inline void checkImage(const win16::IconImage& image) {
    if (image.color.width() != 32 || image.color.height() != 32 || image.mask.size() != 32 * 32)
        std::abort();
}

inline void exercise(const win16::IconSource& source) {
    std::size_t count = source.count();
    for (std::size_t i = 0; i < count && i < kIconsTried; ++i) {
        if (auto image = source.icon(i)) checkImage(*image);
    }
    if (source.icon(count)) std::abort();
}

}  // namespace fuzz
