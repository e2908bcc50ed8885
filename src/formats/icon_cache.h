// The file of the rendered-icon cache: what ExtractIcon answered for a file and an index, at
// a size, with the pictures it gave, so that the next start needs neither the theme look-up
// nor the drawing again. The file handling (where it lives, when it is trusted, written and
// pruned) is the platform's (resource/icon_cache.h); this is the format alone.
//
// Little-endian: the magic "PLMRICON", the version, the record count, then each record: its
// source file (path, size, modification time, inode), the index and side asked, the stamp of
// the folders the answer came through, the picture file it came from, the day it was last
// used, the answer, and for an icon its side * side colour pixels (0x00RRGGBB) and as many
// mask bytes (0 or 1).
//
// A text of another version, or one that breaks any rule (a count past the data, a record
// cut, a side or a path out of bounds, a mask byte other than 0 or 1, bytes past the last
// record) is no cache at all: nothing of it is trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bitmap.h"

namespace win16 {

constexpr std::uint32_t kIconCacheVersion = 1;
constexpr std::size_t kMaxIconCacheRecords = 4096;
constexpr std::uint32_t kMaxIconCacheSide = 256;
constexpr std::size_t kMaxIconCachePath = 4096;

// A file as it was when the answer was made: another file or a change gives another key.
struct CachedFile {
    std::string path;  // empty: no file
    std::uint64_t size = 0;
    std::int64_t mtimeNanos = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const CachedFile&, const CachedFile&) = default;
};

struct IconCacheRecord {
    enum class Answer : std::uint32_t { Icon = 0, NoIcon = 1, NotAnIconFile = 2 };

    CachedFile source;
    std::uint32_t index = 0;
    std::uint32_t side = 32;
    // The folders that the answer was looked for in (the icon theme, the applications), as
    // one stamp of their times; 0 when the answer came from the source file alone.
    std::uint64_t folders = 0;
    CachedFile picture;             // the picture file a desktop entry or program led to
    std::uint32_t lastUsedDay = 0;  // days since 1970
    Answer answer = Answer::NoIcon;
    IconImage image;  // Icon only: side x side, its mask as many bytes

    friend bool operator==(const IconCacheRecord& a, const IconCacheRecord& b) {
        return a.source == b.source && a.index == b.index && a.side == b.side &&
               a.folders == b.folders && a.picture == b.picture && a.lastUsedDay == b.lastUsedDay &&
               a.answer == b.answer && a.image.color == b.image.color &&
               a.image.mask == b.image.mask;
    }
};

std::vector<std::uint8_t> serializeIconCache(std::span<const IconCacheRecord> records);

// Nothing for a text that is no cache of this version (see above).
std::optional<std::vector<IconCacheRecord>> parseIconCache(std::span<const std::uint8_t> data);

}  // namespace win16
