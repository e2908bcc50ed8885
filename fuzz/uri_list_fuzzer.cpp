// The text/uri-list of a drop, which any program on the display may send while the dock runs:
// every file it gives is one the dock may take (an absolute path that fits, without a NUL),
// and never more of them than the dock takes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "uri_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto files = win16::filesOfUriList(text);
    if (files.size() > win16::kMaxDroppedFiles) std::abort();
    for (const auto& file : files) {
        if (!win16::isFileName(file)) std::abort();
    }
    return 0;
}
