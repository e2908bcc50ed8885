// GTK's icon-theme.cache, which gtk-update-icon-cache writes into a theme's folder (hicolor
// ships one): for each icon name, the theme's directories that hold it and the file types
// there. Big-endian: a header (version 1.0, the offsets of the hash table and of the
// directory list), the directory names, and a hash table of icon names whose entries list
// (directory index, flags) pairs.
//
// Every offset is checked against the data; a chain of entries is followed at most
// kMaxGtkCacheChain steps, so a cycle ends. A text that is no cache of version 1 is none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace win16 {

constexpr std::size_t kMaxGtkCacheChain = 4096;

struct GtkCachedIcon {
    enum Flags : unsigned { Xpm = 1, Svg = 2, Png = 4 };
    std::size_t directory = 0;  // index into directories()
    unsigned flags = 0;
};

class GtkIconCache {
  public:
    static std::optional<GtkIconCache> parse(std::vector<std::uint8_t> bytes);

    const std::vector<std::string>& directories() const { return directories_; }
    // Where icon `name` is, by directory; empty when the cache does not know it.
    std::vector<GtkCachedIcon> find(std::string_view name) const;

  private:
    std::uint16_t u16(std::uint64_t at) const;
    std::uint32_t u32(std::uint64_t at) const;
    std::optional<std::string_view> text(std::uint64_t at) const;

    std::vector<std::uint8_t> bytes_;
    std::vector<std::string> directories_;
    std::uint32_t buckets_ = 0;
    std::uint32_t hashOffset_ = 0;
};

}  // namespace win16
