// Desktop entry files: the key-file reader, the [Desktop Entry] group and the strict Exec
// line with its field codes, expanded for no file, one, and several.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto entry = win16::parseDesktopEntry(text);
    if (!entry) return 0;
    if (size > win16::kMaxDesktopFileSize) std::abort();
    win16::execTakesOneFile(*entry);
    for (const auto& files : {std::vector<std::string>{}, std::vector<std::string>{"/tmp/a b"},
                              std::vector<std::string>{"/x", "/y %f", "/z\"q"}}) {
        win16::expandExec(*entry, files, "/apps/entry.desktop");
    }
    return 0;
}
