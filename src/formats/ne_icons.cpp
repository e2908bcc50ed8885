#include "ne_icons.h"

#include "byte_reader.h"

namespace win16 {
namespace {

constexpr std::uint64_t kNeHeaderBytes = 64;
constexpr std::uint64_t kResourceTableAt = 0x24;
constexpr std::uint64_t kResidentNamesAt = 0x26;
constexpr std::uint64_t kTypeBytes = 8;
constexpr std::uint64_t kEntryBytes = 12;
constexpr std::uint16_t kIntegerId = 0x8000;
constexpr std::uint16_t kIconType = kIntegerId | 3;
constexpr std::uint16_t kGroupIconType = kIntegerId | 14;
// Real files use 4 to 9; more would let 16-bit units point past any file.
constexpr std::uint16_t kMaxAlignShift = 24;

class ResourceTableReader {
  public:
    // The table runs from `table` to `end`, where the resident names begin.
    ResourceTableReader(std::span<const std::uint8_t> file, std::uint64_t table, std::uint64_t end)
        : file_(file), r_(ByteReader(file).sub(0, end)), at_(table) {}

    ResourceIcons read() {
        std::uint16_t shift = r_.u16(at_);
        if (!r_.has(at_, 2) || shift > kMaxAlignShift) return {};
        shift_ = shift;
        at_ += 2;
        while (r_.has(at_, kTypeBytes) && r_.u16(at_) != 0) {
            std::uint16_t type = r_.u16(at_);
            std::uint16_t count = r_.u16(at_ + 2);
            at_ += kTypeBytes;
            if (!readEntries(type, count)) break;
        }
        return std::move(icons_);
    }

  private:
    // False when the table is cut inside the block.
    bool readEntries(std::uint16_t type, std::uint16_t count) {
        for (std::uint16_t i = 0; i < count; ++i, at_ += kEntryBytes) {
            if (!r_.has(at_, kEntryBytes)) return false;
            std::uint64_t offset = static_cast<std::uint64_t>(r_.u16(at_)) << shift_;
            std::uint64_t length = static_cast<std::uint64_t>(r_.u16(at_ + 2)) << shift_;
            std::uint16_t id = r_.u16(at_ + 6);
            std::span<const std::uint8_t> data = file_.sub(offset, length);
            if (data.empty()) continue;
            if (type == kGroupIconType) icons_.groups.push_back(data);
            // A group names its icons by number, so named icons cannot belong to one.
            if (type == kIconType && (id & kIntegerId))
                icons_.icons.emplace(static_cast<std::uint16_t>(id & ~kIntegerId), data);
        }
        return true;
    }

    ByteReader file_;
    ByteReader r_;
    std::uint64_t at_;
    unsigned shift_ = 0;
    ResourceIcons icons_;
};

}  // namespace

std::optional<ResourceIcons> readNeIcons(std::span<const std::uint8_t> file) {
    std::optional<std::uint64_t> ne = newHeaderOffset(file);
    ByteReader r(file);
    if (!ne || !r.has(*ne, kNeHeaderBytes) || r.u8(*ne) != 'N' || r.u8(*ne + 1) != 'E')
        return std::nullopt;
    std::uint64_t table = *ne + r.u16(*ne + kResourceTableAt);
    std::uint64_t residentNames = *ne + r.u16(*ne + kResidentNamesAt);
    // A module without resources has its resource table where the resident names start.
    if (table == residentNames) return ResourceIcons{};
    std::uint64_t end = residentNames > table ? residentNames : file.size();
    return ResourceTableReader(file, table, end).read();
}

std::unique_ptr<IconSource> openNeIconSource(const IconSourceFile& file) {
    std::optional<ResourceIcons> icons = readNeIcons(file.bytes);
    return icons ? makeResourceIconSource(std::move(*icons)) : nullptr;
}

}  // namespace win16
