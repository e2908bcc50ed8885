/*
 * Builds a PE library that holds only resources, for 32-bit or 64-bit Windows. The icons and
 * groups become leaves of a resource tree, which is serialised first because the headers record
 * its size. Inside the tree, table positions are computed up front from the counts, and the parts
 * are then filled side by side and joined in that same order. The headers are padded to the fixed
 * file offset where the section starts, so the addresses written in them must agree with the
 * constants in the header file.
 */
#include "pe_writer.h"

namespace exe {
namespace {

constexpr std::uint32_t kFileAlignment = 0x200;
constexpr std::uint32_t kSectionAlignment = 0x1000;
// Set in a directory entry's offset, this bit says that it leads to another table; without it, to
// a data entry.
constexpr std::uint32_t kSubtable = 0x80000000u;
constexpr unsigned kLanguage = 0x409;

struct Leaf {
    std::uint32_t id;
    const Bytes* data;
};

// Rounds up to a multiple of `a`: 0x201 with 0x200 gives 0x400, while 0 and exact multiples stay
// as they are.
std::uint32_t alignUp(std::size_t v, std::uint32_t a) {
    return static_cast<std::uint32_t>((v + a - 1) / a * a);
}

// Writes 16 bytes, a size that the offsets in resourceSection count on. The count of named entries
// is 0, so all entries are read as numeric ids.
void tableHeader(Bytes& b, std::size_t ids) {
    put32(b, 0), put32(b, 0), put16(b, 4), put16(b, 0);
    put16(b, 0), put16(b, static_cast<unsigned>(ids));
}

// The resource section: root, one table per type, one language table per resource, the
// data entries, the data.
Bytes resourceSection(const std::vector<std::vector<Leaf>>& types,
                      const std::vector<std::uint32_t>& typeIds) {
    std::size_t leaves = 0;
    for (const auto& t : types) leaves += t.size();
    // With one icon and one group, the type tables start at 16 + 8 * 2 = 32, the languages at 32 +
    // 24 + 24 = 80, the data entries at 80 + 48 = 128 and the data at 128 + 32 = 160.
    std::size_t typeTablesAt = 16 + 8 * types.size();
    std::size_t languagesAt = typeTablesAt;
    for (const auto& t : types) languagesAt += 16 + 8 * t.size();
    std::size_t dataEntriesAt = languagesAt + 24 * leaves;
    std::size_t dataAt = dataEntriesAt + 16 * leaves;

    Bytes root, typeTables, languages, dataEntries, data;
    tableHeader(root, types.size());
    std::size_t leaf = 0;
    for (std::size_t t = 0; t < types.size(); ++t) {
        put32(root, typeIds[t]);
        // typeTables.size() is where this type's table will begin, so this must run before its
        // header is appended.
        put32(root, kSubtable | static_cast<std::uint32_t>(typeTablesAt + typeTables.size()));
        tableHeader(typeTables, types[t].size());
        for (const Leaf& l : types[t]) {
            put32(typeTables, l.id);
            put32(typeTables, kSubtable | static_cast<std::uint32_t>(languagesAt + 24 * leaf));
            tableHeader(languages, 1);
            put32(languages, kLanguage);
            put32(languages, static_cast<std::uint32_t>(dataEntriesAt + 16 * leaf));
            // The padding comes before data.size() is read below, so the recorded address is that
            // of the aligned data.
            padTo(data, 8);
            // A data entry holds an address relative to the image base, whereas the tables above
            // use offsets from the start of the section.
            put32(dataEntries,
                  kPeResourceAddress + static_cast<std::uint32_t>(dataAt + data.size()));
            put32(dataEntries, static_cast<std::uint32_t>(l.data->size()));
            put32(dataEntries, 0), put32(dataEntries, 0);
            data.insert(data.end(), l.data->begin(), l.data->end());
            ++leaf;
        }
    }
    Bytes out = root;
    for (const Bytes* part : {&typeTables, &languages, &dataEntries, &data})
        out.insert(out.end(), part->begin(), part->end());
    return out;
}

void optionalHeader(Bytes& b, PeKind kind, std::size_t resourceBytes) {
    bool plus = kind == PeKind::Pe32Plus;
    put16(b, plus ? 0x20B : 0x10B);
    b.push_back(2), b.push_back(30);  // linker version
    put32(b, 0);                      // code
    put32(b, alignUp(resourceBytes, kFileAlignment));
    put32(b, 0);                   // uninitialised data
    put32(b, 0);                   // entry point: none, a resource library
    put32(b, kPeResourceAddress);  // base of code
    if (plus) {
        // The 64-bit image base fills the 8 bytes that PE32 gives to base of data and image base,
        // so the fields that follow keep the same offsets in both kinds.
        put32(b, 0x80000000u), put32(b, 1);  // image base 0x180000000
    } else {
        put32(b, kPeResourceAddress);  // base of data
        put32(b, 0x10000000u);
    }
    put32(b, kSectionAlignment), put32(b, kFileAlignment);
    put16(b, 4), put16(b, 0), put16(b, 0), put16(b, 0), put16(b, 4), put16(b, 0);  // versions
    put32(b, 0);
    // One page for the headers plus the section in whole pages: 0x1800 bytes of resources give
    // 0x1000 + 0x2000 = 0x3000.
    put32(b, kSectionAlignment + alignUp(resourceBytes, kSectionAlignment));
    put32(b, kPeResourceAt);   // headers
    put32(b, 0);               // checksum
    put16(b, 2), put16(b, 0);  // GUI, no DLL characteristics
    for (std::uint32_t v : {0x100000u, 0x1000u, 0x100000u, 0x1000u}) {  // stack, heap
        put32(b, v);
        // These four sizes are 64-bit in PE32+, so a zero upper half follows.
        if (plus) put32(b, 0);
    }
    put32(b, 0), put32(b, 16);  // loader flags, directories
    for (int i = 0; i < 16; ++i) {
        // Directory 2 is the resource directory; the other entries stay empty.
        put32(b, i == 2 ? kPeResourceAddress : 0);
        put32(b, i == 2 ? static_cast<std::uint32_t>(resourceBytes) : 0);
    }
}

}  // namespace

Bytes writePe(const IconResources& resources, PeKind kind) {
    std::vector<Leaf> icons, groups;
    for (const auto& icon : resources.icons) icons.push_back({icon.id, &icon.image});
    for (std::size_t i = 0; i < resources.groups.size(); ++i)
        groups.push_back({static_cast<std::uint32_t>(i + 1), &resources.groups[i]});
    // Type ids are passed in ascending order, as the format wants directory entries sorted.
    Bytes section = resourceSection({icons, groups}, {3, 14});

    // Built apart from `out` because the COFF header, written first, holds its size.
    Bytes optional;
    optionalHeader(optional, kind, section.size());
    Bytes out = dosHeader();
    put32(out, 0x00004550);  // "PE\0\0"
    put16(out, kind == PeKind::Pe32Plus ? 0x8664 : 0x14C);
    put16(out, 1), put32(out, 0), put32(out, 0), put32(out, 0);
    put16(out, static_cast<unsigned>(optional.size()));
    put16(out, kind == PeKind::Pe32Plus ? 0x2022 : 0x2102);  // executable DLL
    out.insert(out.end(), optional.begin(), optional.end());
    const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
    out.insert(out.end(), name, name + 8);
    // The size in memory is exact, while the size in the file is rounded up to match the final
    // padding.
    put32(out, static_cast<std::uint32_t>(section.size()));
    put32(out, kPeResourceAddress);
    put32(out, alignUp(section.size(), kFileAlignment));
    put32(out, kPeResourceAt);
    put32(out, 0), put32(out, 0), put16(out, 0), put16(out, 0);
    put32(out, 0x40000040u);  // initialised data, readable
    // Fills the gap up to the section's file offset. A resize also shortens, so the headers must
    // not grow past kPeResourceAt.
    out.resize(kPeResourceAt, 0);
    out.insert(out.end(), section.begin(), section.end());
    padTo(out, kFileAlignment);
    return out;
}

}  // namespace exe
