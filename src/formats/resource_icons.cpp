/*
 * Picks images for the icon groups held in a program's resources. readGroup() builds an
 * IconDirectory from a group, linking each entry to its icon by number, and chooseIconImage() then
 * picks one image from it. makeResourceIconSource() wraps this for callers that ask by index,
 * while newHeaderOffset() finds the header that follows the DOS one.
 */
#include "resource_icons.h"

#include <algorithm>

#include "byte_reader.h"
#include "icon_file.h"

namespace win16 {
namespace {

constexpr std::uint64_t kGroupHeaderBytes = 6;
constexpr std::uint64_t kGroupEntryBytes = 14;
constexpr std::uint64_t kDosHeaderBytes = 64;
constexpr std::uint64_t kNewHeaderOffsetAt = 0x3C;
// Real groups list a dozen images or so; a group of thousands must not cost thousands of
// decodes.
constexpr std::uint64_t kMaxGroupEntries = 256;

// The group's entries whose icon exists; nothing for a group that is no icon directory.
std::optional<IconDirectory> readGroup(const ResourceIcons& icons, std::size_t group) {
    ByteReader r(icons.groups[group]);
    if (!r.has(0, kGroupHeaderBytes) || r.u16(0) != 0 || r.u16(2) != 1) return std::nullopt;
    // The smallest of three counts wins: a 34-byte group that states 5 entries has room for (34 -
    // 6) / 14 = 2.
    std::uint64_t fitting = std::min<std::uint64_t>(
        {r.u16(4), (r.size() - kGroupHeaderBytes) / kGroupEntryBytes, kMaxGroupEntries});
    IconDirectory dir;
    for (std::uint64_t i = 0; i < fitting; ++i) {
        std::uint64_t at = kGroupHeaderBytes + i * kGroupEntryBytes;
        auto icon = icons.icons.find(r.u16(at + 12));
        if (icon == icons.icons.end()) continue;
        IconEntry e;
        // A byte cannot hold 256, so 0 stands for it.
        e.width = r.u8(at) ? r.u8(at) : 256;
        e.height = r.u8(at + 1) ? r.u8(at + 1) : 256;
        e.bpp = r.u16(at + 6);
        e.data = icon->second;
        probeIconImage(e);  // the group may state the size wrongly, as an .ico file may
        dir.entries.push_back(e);
    }
    return dir;
}

class ResourceIconSource : public IconSource {
  public:
    explicit ResourceIconSource(ResourceIcons icons) : icons_(std::move(icons)) {}

    std::size_t count() const override { return std::min(icons_.groups.size(), kMaxResourceIcons); }
    std::optional<IconImage> icon(std::size_t index) const override {
        // Tested against count() rather than the number of groups, so that groups past the limit
        // are not reached.
        if (index >= count()) return std::nullopt;
        return chooseGroupImage(icons_, index);
    }

  private:
    ResourceIcons icons_;
};

}  // namespace

std::optional<IconImage> chooseGroupImage(const ResourceIcons& icons, std::size_t group) {
    if (group >= icons.groups.size()) return std::nullopt;
    std::optional<IconDirectory> dir = readGroup(icons, group);
    return dir ? chooseIconImage(*dir) : std::nullopt;
}

std::unique_ptr<IconSource> makeResourceIconSource(ResourceIcons icons) {
    return std::make_unique<ResourceIconSource>(std::move(icons));
}

std::optional<std::uint64_t> newHeaderOffset(std::span<const std::uint8_t> file) {
    ByteReader r(file);
    if (!r.has(0, kDosHeaderBytes) || r.u8(0) != 'M' || r.u8(1) != 'Z') return std::nullopt;
    std::uint64_t at = r.u32(kNewHeaderOffsetAt);
    // The new header may not overlap the DOS header, and at least its first 4 bytes must lie
    // inside the file.
    if (at < kDosHeaderBytes || !r.has(at, 4)) return std::nullopt;
    return at;
}

}  // namespace win16
