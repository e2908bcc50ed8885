// The rendered-icon cache on disk: $XDG_CACHE_HOME/pellamor/icons.cache (else
// ~/.cache/pellamor; none without either), in the format of icon_cache.h. It is read once,
// whole, at the first look-up, and written back when the loop goes idle after a change.
//
// Never trusted: a cache folder that is a link or another user's is not used at all; a file
// that is a link, another user's, open to others' writes, larger than kMaxIconCacheBytes or
// that does not parse is ignored as a whole and made again from what this run looks up. A
// write goes to icons.cache.new in the same folder, renamed over the old file when whole; a
// write that fails leaves the cache as it was and is not tried again until the next change.
//
// What no look-up named for kIconCacheKeepDays days is dropped at the next write, so the
// cache holds what the slots show, not everything they once showed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "icon_cache.h"

namespace win16 {

constexpr std::size_t kMaxIconCacheBytes = 64u << 20;
constexpr std::uint32_t kIconCacheKeepDays = 14;

class IconCacheFile {
  public:
    // `folder`: where the cache lives; empty for no cache at all.
    explicit IconCacheFile(std::string folder);

    // The record of `source` at `index` and `side`, marked as used today; nothing when there
    // is none. The caller checks what the record depends on beyond the source.
    const IconCacheRecord* find(const CachedFile& source, std::uint32_t index, std::uint32_t side);
    // Adds the record, or replaces the one of the same source, index and side.
    void store(IconCacheRecord record);

    // Writes the cache when it changed since it was read or written.
    void save();

    std::string path() const { return folder_.empty() ? std::string() : folder_ + "/icons.cache"; }

  private:
    void load();
    bool folderIsOurs(bool create) const;

    std::string folder_;
    bool loaded_ = false;
    bool dirty_ = false;
    std::uint32_t today_;
    std::vector<IconCacheRecord> records_;
};

// A file as icon_cache.h keys it; nothing when it cannot be looked at.
std::optional<CachedFile> cachedFileOf(const std::string& path);

}  // namespace win16
