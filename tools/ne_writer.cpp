/*
 * Builds an icon-only NE module in memory by trying alignments from fine to coarse until the
 * resource offsets and lengths fit their 16-bit fields. For one alignment, the icons and groups
 * are flattened into a list, a resource table is made with blank offsets, and the header and name
 * tables are laid out around it. The resource data is then appended and the blanks are patched.
 * The list order and the recorded entry positions must agree, because patching pairs them by
 * index.
 */
#include "ne_writer.h"

#include <algorithm>

namespace exe {
namespace {

constexpr unsigned kIconType = 0x8003;
constexpr unsigned kGroupIconType = 0x800E;
constexpr unsigned kMoveablePureDiscardable = 0x1030;
constexpr std::size_t kHeaderBytes = 64;
// A shift of 12 means units of 4096 bytes, the coarsest tried.
constexpr unsigned kMaxAlignShift = 12;

// The data is borrowed from the module's resources, which must outlive the list.
struct Item {
    unsigned type;
    unsigned id;
    const Bytes* data;
};

// Icons come before groups, the same order in which resourceTable walks the types, so item i
// belongs to offsets[i]. Group ids count from 1 in the order of `groups`.
std::vector<Item> itemsOf(const IconResources& r) {
    std::vector<Item> items;
    for (const auto& icon : r.icons) items.push_back({kIconType, icon.id, &icon.image});
    for (std::size_t i = 0; i < r.groups.size(); ++i)
        items.push_back({kGroupIconType, static_cast<unsigned>(i + 1), &r.groups[i]});
    return items;
}

// The length is a single byte, so a longer name is cut to 255 characters, in the count and in the
// text alike.
void putName(Bytes& b, const std::string& name, unsigned ordinal) {
    b.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(name.size(), 255)));
    b.insert(
        b.end(), name.begin(),
        name.begin() + std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(name.size()), 255));
    put16(b, ordinal);
}

// The resource table with each entry's offset left 0; `offsets` gets where each one goes.
Bytes resourceTable(const std::vector<Item>& items, unsigned shift,
                    std::vector<std::size_t>& offsets) {
    Bytes t;
    put16(t, shift);
    for (unsigned type : {kIconType, kGroupIconType}) {
        auto count = std::count_if(items.begin(), items.end(),
                                   [type](const Item& i) { return i.type == type; });
        // A type without entries is left out of the table altogether.
        if (count == 0) continue;
        put16(t, type), put16(t, static_cast<unsigned>(count)), put32(t, 0);
        for (const Item& item : items) {
            if (item.type != type) continue;
            offsets.push_back(t.size());
            put16(t, 0);
            // Lengths are counted in alignment units, rounded up: at shift 4, 744 bytes become
            // (744 + 15) >> 4 = 47 units, or 752 bytes.
            put16(t, static_cast<unsigned>((item.data->size() + (1u << shift) - 1) >> shift));
            put16(t, kMoveablePureDiscardable), put16(t, 0x8000 | item.id), put32(t, 0);
        }
    }
    put16(t, 0);     // end of types
    t.push_back(0);  // no resource names
    return t;
}

Bytes writeNe(const NeModule& module, unsigned shift) {
    std::vector<Item> items = itemsOf(module.resources);
    std::vector<std::size_t> entryAt;
    Bytes resources = resourceTable(items, shift, entryAt);
    Bytes resident;
    putName(resident, module.name, 0);
    resident.push_back(0);
    Bytes tables = resources;  // segment table (empty) and resource table
    // Table offsets in the header count from the NE header itself, so they start at kHeaderBytes.
    std::size_t residentAt = kHeaderBytes + tables.size();
    tables.insert(tables.end(), resident.begin(), resident.end());
    std::size_t moduleRefsAt = kHeaderBytes + tables.size();  // no module references
    tables.push_back(0);                                      // imported names: none
    std::size_t entryTableAt = kHeaderBytes + tables.size();
    tables.push_back(0);  // entry table: no bundles
    Bytes nonResident;
    putName(nonResident, module.description, 0);
    nonResident.push_back(0);

    Bytes out = dosHeader();
    Bytes h(kHeaderBytes, 0);
    h[0] = 'N', h[1] = 'E', h[2] = 5, h[3] = 10;
    set16(h, 0x04, static_cast<unsigned>(entryTableAt));
    set16(h, 0x06, 1);
    set16(h, 0x0C, 0x8000);  // a library module
    set16(h, 0x20, static_cast<unsigned>(nonResident.size()));
    set16(h, 0x22, kHeaderBytes);
    set16(h, 0x24, kHeaderBytes);
    set16(h, 0x26, static_cast<unsigned>(residentAt));
    set16(h, 0x28, static_cast<unsigned>(moduleRefsAt));
    set16(h, 0x2A, static_cast<unsigned>(moduleRefsAt));
    // Unlike the offsets above, this one counts from the start of the file, hence kNeHeaderAt.
    set32(h, 0x2C, static_cast<std::uint32_t>(kNeHeaderAt + kHeaderBytes + tables.size()));
    set16(h, 0x32, shift);
    h[0x36] = 2;  // Windows
    set16(h, 0x3E, 0x030A);
    out.insert(out.end(), h.begin(), h.end());
    // The resource table comes first in `tables`, so this position plus entryAt[i] is where an
    // entry lies in the file.
    std::size_t tableAt = out.size();
    out.insert(out.end(), tables.begin(), tables.end());
    out.insert(out.end(), nonResident.begin(), nonResident.end());
    for (std::size_t i = 0; i < items.size(); ++i) {
        padTo(out, std::size_t{1} << shift);
        // An empty result tells the caller to try a coarser shift. The length test stops at 0xFFFF
        // because rounding up may add one unit: 0xFFFE whole units and a remainder make 0xFFFF,
        // which still fits.
        if ((out.size() >> shift) > 0xFFFF || (items[i].data->size() >> shift) >= 0xFFFF) return {};
        set16(out, tableAt + entryAt[i], static_cast<unsigned>(out.size() >> shift));
        out.insert(out.end(), items[i].data->begin(), items[i].data->end());
    }
    padTo(out, std::size_t{1} << shift);
    return out;
}

}  // namespace

// The smallest alignment that fits: lengths stay exact where they can.
Bytes writeNe(const NeModule& module) {
    for (unsigned shift = 0; shift <= kMaxAlignShift; ++shift) {
        Bytes out = writeNe(module, shift);
        if (!out.empty()) return out;
    }
    return {};
}

}  // namespace exe
