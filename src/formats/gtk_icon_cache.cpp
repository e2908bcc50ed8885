/*
 * Looks up icon names in the bytes of a GTK icon cache held in memory. parse takes over the bytes,
 * checks the header and copies the directory names out; find then hashes a name to a bucket and
 * walks that bucket's chain in the same bytes. The reads go through u16, u32 and text, which
 * answer an offset past the end with 0, kNone or nothing.
 */
#include "gtk_icon_cache.h"

#include <cstring>

namespace win16 {
namespace {

// Both the end of a chain and what u32 gives for a read past the end, so a link out of the data
// stops a walk just as a proper end does.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// GTK's hash of an icon name, over its bytes as signed characters.
std::uint32_t nameHash(std::string_view name) {
    if (name.empty()) return 0;
    std::uint32_t h =
        static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(name[0])));
    // Each step is h * 31 plus the next byte, wrapping at 32 bits: "ab" gives 97 * 31 + 98 = 3105.
    for (std::size_t i = 1; i < name.size(); ++i)
        h = (h << 5) - h +
            static_cast<std::uint32_t>(
                static_cast<std::int32_t>(static_cast<signed char>(name[i])));
    return h;
}

}  // namespace

std::uint16_t GtkIconCache::u16(std::uint64_t at) const {
    if (at + 2 > bytes_.size()) return 0;
    return static_cast<std::uint16_t>(bytes_[at] << 8 | bytes_[at + 1]);
}

std::uint32_t GtkIconCache::u32(std::uint64_t at) const {
    if (at + 4 > bytes_.size()) return kNone;
    return static_cast<std::uint32_t>(u16(at)) << 16 | u16(at + 2);
}

std::optional<std::string_view> GtkIconCache::text(std::uint64_t at) const {
    if (at >= bytes_.size()) return std::nullopt;
    const auto* start = reinterpret_cast<const char*>(bytes_.data() + at);
    const void* end = std::memchr(start, '\0', bytes_.size() - at);
    if (!end) return std::nullopt;
    return std::string_view(start, static_cast<std::size_t>(static_cast<const char*>(end) - start));
}

std::optional<GtkIconCache> GtkIconCache::parse(std::vector<std::uint8_t> bytes) {
    GtkIconCache cache;
    cache.bytes_ = std::move(bytes);
    if (cache.bytes_.size() < 12 || cache.u16(0) != 1 || cache.u16(2) != 0) return std::nullopt;
    cache.hashOffset_ = cache.u32(4);
    std::uint32_t listOffset = cache.u32(8);
    std::uint32_t count = cache.u32(listOffset);
    cache.buckets_ = cache.u32(cache.hashOffset_);
    // Zero buckets are refused because find takes the hash modulo buckets_, and the count is
    // bounded before the loop below grows directories_.
    if (count == kNone || cache.buckets_ == kNone || cache.buckets_ == 0 ||
        static_cast<std::uint64_t>(count) * 4 > cache.bytes_.size() ||
        static_cast<std::uint64_t>(cache.hashOffset_) + 4 + std::uint64_t{cache.buckets_} * 4 >
            cache.bytes_.size())
        return std::nullopt;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto name = cache.text(cache.u32(listOffset + 4 + std::uint64_t{i} * 4));
        if (!name) return std::nullopt;
        cache.directories_.emplace_back(*name);
    }
    return cache;
}

std::vector<GtkCachedIcon> GtkIconCache::find(std::string_view name) const {
    std::vector<GtkCachedIcon> found;
    std::uint32_t entry = u32(hashOffset_ + 4 + std::uint64_t{nameHash(name) % buckets_} * 4);
    for (std::size_t steps = 0; entry != kNone && steps < kMaxGtkCacheChain; ++steps) {
        // An entry is three offsets: the next entry at 0, the name at 4 and the image list at 8.
        std::optional<std::string_view> entryName = text(u32(entry + 4));
        if (entryName && *entryName == name) {
            std::uint32_t list = u32(entry + 8);
            std::uint32_t images = u32(list);
            if (images == kNone || std::uint64_t{images} * 8 > bytes_.size()) return found;
            for (std::uint32_t i = 0; i < images; ++i) {
                std::uint64_t at = list + 4 + std::uint64_t{i} * 8;
                if (at + 8 > bytes_.size()) break;
                std::size_t dir = u16(at);
                // An index beyond directories_ is skipped, so callers can index directories() with
                // what they get; the mask keeps the three bits that Flags names.
                if (dir < directories_.size()) found.push_back({dir, u16(at + 2) & 7u});
            }
            return found;
        }
        entry = u32(entry);
    }
    return found;
}

}  // namespace win16
