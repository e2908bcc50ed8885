// The rendered-icon cache's reader: whatever it accepts is whole, and writes back to the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "icon_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto records = win16::parseIconCache({data, size});
    if (!records) return 0;
    for (const auto& r : *records) {
        if (r.answer != win16::IconCacheRecord::Answer::Icon) continue;
        const auto side = static_cast<int>(r.side);
        if (r.image.color.width() != side || r.image.color.height() != side ||
            r.image.mask.size() != r.side * r.side)
            std::abort();
    }
    std::vector<std::uint8_t> again = win16::serializeIconCache(*records);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    return 0;
}
