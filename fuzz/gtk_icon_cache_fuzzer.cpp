// GTK's icon-theme.cache reader: any directory an icon names is one of the cache's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gtk_icon_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto cache = win16::GtkIconCache::parse(std::vector<std::uint8_t>(data, data + size));
    if (!cache) return 0;
    for (const char* name : {"", "a", "xterm", "xterm-color", "utilities-terminal"}) {
        for (const auto& icon : cache->find(name)) {
            if (icon.directory >= cache->directories().size() || icon.flags > 7) std::abort();
        }
    }
    return 0;
}
