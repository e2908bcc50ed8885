// Icon theme indexes: the key-file reader, the directory list and each directory's sizes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "icon_theme.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The view is not null-terminated, so the parser must keep to its length.
    auto index = win16::parseThemeIndex({reinterpret_cast<const char*>(data), size});
    if (!index) return 0;
    if (index->directories.size() > win16::kMaxThemeDirectories ||
        index->inherits.size() > win16::kMaxThemes)
        std::abort();
    for (const auto& dir : index->directories) {
        // Directory names must be relative and not empty, and sizes at least 1.
        if (dir.name.empty() || dir.name[0] == '/' || dir.size < 1) std::abort();
        for (int wanted : {1, 32, 4096}) {
            // The distance is never negative, and is zero exactly when the directory matches the
            // wanted size.
            if (dir.distance(wanted) < 0 || (dir.matches(wanted) != (dir.distance(wanted) == 0)))
                std::abort();
        }
    }
    return 0;
}
