/*
 * Collects the icons and icon groups in a PE file's resource tree. readHeaders finds the sections
 * and the resource address, mapAddress turns that virtual address into file bytes, and
 * ResourceTreeReader walks the tree from there, mapping the address of each resource in the same
 * way. Unreadable headers mean no result at all, while damage inside the tree only loses the
 * entries it touches.
 */
#include "pe_icons.h"

#include <algorithm>
#include <set>
#include <vector>

#include "byte_reader.h"

namespace win16 {
namespace {

constexpr std::uint64_t kCoffBytes = 20;
constexpr std::uint64_t kSectionBytes = 40;
constexpr std::uint64_t kDirectoryEntryBytes = 8;
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::uint64_t kTableHeaderBytes = 16;
constexpr std::uint64_t kTableEntryBytes = 8;
constexpr std::uint64_t kDataEntryBytes = 16;
// Set in a name, it marks a string instead of an id; set in a target, a subtable instead of a data
// entry.
constexpr std::uint32_t kHighBit = 0x80000000u;
constexpr std::uint32_t kIconType = 3;
constexpr std::uint32_t kGroupIconType = 14;
// Type, name, language: three levels; a little slack for odd but harmless files.
constexpr int kMaxDepth = 4;
// Counts over the whole tree, not per table, since a single header can claim up to 131070 entries.
constexpr std::uint64_t kMaxEntriesRead = 1u << 16;

// Only the part stored in the file matters here, so the virtual size is not kept.
struct Section {
    std::uint64_t address = 0;  // relative virtual address
    std::uint64_t rawSize = 0;
    std::uint64_t rawOffset = 0;
};

struct Headers {
    std::vector<Section> sections;
    std::uint64_t resourceAddress = 0;  // 0: none
};

// Where PE32 and PE32+ keep the directory count and the directories.
struct OptionalLayout {
    std::uint16_t magic;
    std::uint64_t countAt;
    std::uint64_t directoriesAt;
};
// Offsets count from the start of the optional header. In both layouts the directories follow the
// 4-byte count directly.
constexpr OptionalLayout kLayouts[] = {{0x10B, 92, 96}, {0x20B, 108, 112}};

std::optional<Headers> readHeaders(const ByteReader& r, std::uint64_t pe) {
    // Makes sure that the signature and the COFF header are both present before the fields at coff
    // + 2 and coff + 16 are used.
    if (!r.has(pe, 4 + kCoffBytes) || r.u32(pe) != 0x00004550) return std::nullopt;
    std::uint64_t coff = pe + 4, optional = coff + kCoffBytes;
    std::uint64_t optionalSize = r.u16(coff + 16);
    const OptionalLayout* layout = nullptr;
    for (const OptionalLayout& l : kLayouts)
        if (r.has(optional, 2) && r.u16(optional) == l.magic) layout = &l;
    if (!layout || !r.has(optional, optionalSize)) return std::nullopt;
    Headers h;
    std::uint64_t directory =
        layout->directoriesAt + kResourceDirectoryIndex * kDirectoryEntryBytes;
    // Index 2 exists only when the count is at least 3, and its 8 bytes must lie within the
    // declared header: 120 bytes for the first layout, 136 for the second. Otherwise the address
    // stays 0, for a file without resources.
    if (r.u32(optional + layout->countAt) > kResourceDirectoryIndex &&
        directory + kDirectoryEntryBytes <= optionalSize)
        h.resourceAddress = r.u32(optional + directory);
    // The section table starts behind the declared header size, which need not equal the size of
    // the layout.
    std::uint64_t table = optional + optionalSize;
    for (std::uint64_t i = 0; i < r.u16(coff + 2); ++i) {
        std::uint64_t at = table + i * kSectionBytes;
        // One section header beyond the end of the file refuses the file, even when earlier ones
        // were readable.
        if (!r.has(at, kSectionBytes)) return std::nullopt;
        h.sections.push_back({r.u32(at + 12), r.u32(at + 16), r.u32(at + 20)});
    }
    return h;
}

// The file's bytes from `address` to the end of its section's data (or of a cut file);
// empty when no section holds the address in the file.
std::span<const std::uint8_t> mapAddress(const ByteReader& r, const Headers& h,
                                         std::uint64_t address) {
    for (const Section& s : h.sections) {
        // The first test keeps the unsigned subtraction in the second from wrapping.
        if (address < s.address || address - s.address >= s.rawSize) continue;
        std::uint64_t into = address - s.address;
        std::span<const std::uint8_t> rest = r.from(s.rawOffset + into);
        // For address 0x3010 in a section at 0x3000 with raw size 0x200 and raw offset 0x1400,
        // this gives at most 0x1F0 bytes from 0x1410. The minimum is needed because first() must
        // not be asked for more than a cut file holds.
        return rest.first(std::min<std::uint64_t>(rest.size(), s.rawSize - into));
    }
    return {};
}

// Table offsets count from the start of `tree`, but data entries hold virtual addresses, so the
// reader needs the file and the headers too. `headers` is kept by reference and must outlive it.
class ResourceTreeReader {
  public:
    ResourceTreeReader(ByteReader file, const Headers& headers, std::span<const std::uint8_t> tree)
        : file_(file), headers_(headers), tree_(tree) {}

    ResourceIcons read() {
        for (const Entry& type : entries(0)) {
            // A type must lead to a table of names; one that points straight at data is skipped.
            if (!(type.target & kHighBit)) continue;
            if (type.name == kGroupIconType) readGroups(type.target & ~kHighBit);
            if (type.name == kIconType) readIcons(type.target & ~kHighBit);
        }
        return std::move(icons_);
    }

  private:
    struct Entry {
        std::uint32_t name;    // an id, or a name's offset with the high bit
        std::uint32_t target;  // a subtable with the high bit, else a data entry
    };

    // The entries of the table at `offset`; none when it was read before or is cut.
    std::vector<Entry> entries(std::uint64_t offset) {
        std::vector<Entry> out;
        // Refusing a table already read ends cycles. It also means that a table shared by two
        // parents gives its entries only to the first.
        if (!visited_.insert(offset).second || !tree_.has(offset, kTableHeaderBytes)) return out;
        // Named entries and those with ids lie in one run, so the two counts are added.
        std::uint64_t count =
            std::uint64_t{tree_.u16(offset + 12)} + std::uint64_t{tree_.u16(offset + 14)};
        for (std::uint64_t i = 0; i < count && entriesRead_ < kMaxEntriesRead; ++i) {
            std::uint64_t at = offset + kTableHeaderBytes + i * kTableEntryBytes;
            // A cut table still gives the entries before the cut.
            if (!tree_.has(at, kTableEntryBytes)) break;
            ++entriesRead_;
            out.push_back({tree_.u32(at), tree_.u32(at + 4)});
        }
        return out;
    }

    // The data of the first language below `target`.
    std::span<const std::uint8_t> firstData(std::uint32_t target, int depth) {
        if (!(target & kHighBit)) return data(target);
        // Callers start at depth 2 with the language table. Depth 3 may hold one more table, whose
        // entries, at depth 4, must be data.
        if (depth >= kMaxDepth) return {};
        for (const Entry& e : entries(target & ~kHighBit)) {
            // A language whose data is empty is passed over for the next one.
            std::span<const std::uint8_t> found = firstData(e.target, depth + 1);
            if (!found.empty()) return found;
        }
        return {};
    }

    std::span<const std::uint8_t> data(std::uint64_t offset) const {
        if (!tree_.has(offset, kDataEntryBytes)) return {};
        // The address need not lie in the section that holds the tree, so it is mapped through all
        // the sections.
        std::span<const std::uint8_t> from = mapAddress(file_, headers_, tree_.u32(offset));
        return ByteReader(from).sub(0, tree_.u32(offset + 4));
    }

    void readGroups(std::uint64_t table) {
        for (const Entry& name : entries(table)) {
            std::span<const std::uint8_t> group = firstData(name.target, 2);
            // Groups keep the order of the table; one without data leaves no gap, so those behind
            // it move up.
            if (!group.empty()) icons_.groups.push_back(group);
        }
    }

    void readIcons(std::uint64_t table) {
        for (const Entry& name : entries(table)) {
            if (name.name > 0xFFFF) continue;  // named, or an id no group can give
            std::span<const std::uint8_t> icon = firstData(name.target, 2);
            if (!icon.empty()) icons_.icons.emplace(static_cast<std::uint16_t>(name.name), icon);
        }
    }

    ByteReader file_;
    const Headers& headers_;
    ByteReader tree_;
    // Shared by the whole walk, as is entriesRead_; together they bound the work on a malformed
    // tree.
    std::set<std::uint64_t> visited_;
    std::uint64_t entriesRead_ = 0;
    ResourceIcons icons_;
};

}  // namespace

std::optional<ResourceIcons> readPeIcons(std::span<const std::uint8_t> file) {
    std::optional<std::uint64_t> pe = newHeaderOffset(file);
    if (!pe) return std::nullopt;
    ByteReader r(file);
    std::optional<Headers> headers = readHeaders(r, *pe);
    if (!headers) return std::nullopt;
    // No resources is a valid, empty result, unlike the failures above. An address outside the
    // sections ends the same way, because the empty tree has no root table.
    if (headers->resourceAddress == 0) return ResourceIcons{};
    std::span<const std::uint8_t> tree = mapAddress(r, *headers, headers->resourceAddress);
    return ResourceTreeReader(r, *headers, tree).read();
}

// Null when the headers cannot be read; a PE file without icons is still passed on with an empty
// list.
std::unique_ptr<IconSource> openPeIconSource(const IconSourceFile& file) {
    std::optional<ResourceIcons> icons = readPeIcons(file.bytes);
    return icons ? makeResourceIconSource(std::move(*icons)) : nullptr;
}

}  // namespace win16
