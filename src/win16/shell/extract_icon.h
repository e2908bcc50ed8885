// ExtractIcon: icons from files, with the platform's answers for what holds none.
//
// `index` 0xFFFF or 0xFFFFFFFF (-1 in 16 or 32 bits) asks for the number of icons; any
// other index for that icon's handle, 0 when there is no such icon. A file that cannot be
// read, or is no icon source, holds no icons when counted (0) and gives 1 when asked for
// an icon, so callers can tell it from a program without icons. Results are remembered per file
// (Unix path, size, modification time) and index, so the same unchanged file gives the same handle
// again.
//
// What the desktop's sources answer (pictures, desktop entries, native programs: slow to make
// again, through the theme look-up and SVG drawing) is kept in the icon cache
// (icon_cache_file.h) for the next start, and taken from there while the source file, the
// picture file it led to and the folders it was looked for in (desktopFoldersStamp) are
// unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "handles.h"
#include "shell/icon_cache_file.h"

namespace win16 {

class Platform;

constexpr std::uint32_t kNotAnIconFile = 1;

class IconExtractor {
  public:
    explicit IconExtractor(Platform& platform);

    // `dosPath` as the program names it; the result is a handle value, a count, 0 or 1.
    std::uint32_t extract(std::string_view dosPath, std::uint32_t index);

    IconCacheFile& cache() { return cache_; }
    // Writes the cache when it changed.
    void onIdle() { cache_.save(); }

  private:
    std::optional<std::uint32_t> fromCache(const CachedFile& source, std::uint32_t index);
    bool fresh(const IconCacheRecord& record);
    std::uint64_t foldersStamp();

    Platform& platform_;
    IconCacheFile cache_;
    std::optional<std::uint64_t> foldersStamp_;  // once per run
};

// The platform's extractor (ShellService) at work.
std::uint32_t extractIcon(Platform& platform, std::string_view dosPath, std::uint32_t index);

}  // namespace win16
