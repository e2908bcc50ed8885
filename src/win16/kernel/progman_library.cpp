#include "kernel/progman_library.h"

#include <sys/stat.h>

#include <string_view>

#include "paths/paths.h"
#include "profile/durable_file.h"

namespace win16 {

// Made at build time by pellamor_make_progman.
extern const std::uint8_t kProgmanLibrary[];
extern const std::size_t kProgmanLibrarySize;

std::span<const std::uint8_t> progmanLibrary() {
    return {kProgmanLibrary, kProgmanLibrarySize};
}

bool installProgmanLibrary(const std::string& windowsDirectory) {
    if (windowsDirectory.empty()) return false;
    std::string path = windowsDirectory;
    if (path.back() != '/') path += '/';
    path += kProgmanFileName;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return true;
    // The program's DOS path finds the name in any case, so such a file serves as well.
    if (::stat(Paths::lookUp(windowsDirectory, kProgmanFileName).c_str(), &st) == 0) return true;
    std::span<const std::uint8_t> bytes = progmanLibrary();
    std::string_view contents(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return replaceFileDurably(path, contents, true);
}

}  // namespace win16
