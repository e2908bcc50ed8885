// Icons of 32- and 64-bit programs and libraries: the PE format (PE32 and PE32+).
//
// Behind the DOS header: "PE\0\0", the COFF header (section count, optional header size),
// the optional header (magic 0x10B or 0x20B, then the data directories; the third is the
// resource directory's address and size) and the section table, which maps addresses to
// file offsets. The resource directory is a tree of tables (type, name, language), each a
// 16-byte header with named and numbered 8-byte entries; an entry points at a subtable
// (high bit set) or a 16-byte data entry (address and size of the resource).
//
// Files are hostile here: each table is read once (a visited set, so a loop or a shared
// subtable cannot repeat work), the tree is at most kMaxDepth deep, the entries read in
// total are bounded, and every address is mapped through a section and checked against the
// file. A file with readable headers is a program; damage below them drops what it touches.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "icon_source.h"
#include "resource_icons.h"

namespace win16 {

// The icons and groups of a PE file; nothing when the file is no PE file.
std::optional<ResourceIcons> readPeIcons(std::span<const std::uint8_t> file);

// The entry of the icon source table.
std::unique_ptr<IconSource> openPeIconSource(const IconSourceFile& file);

}  // namespace win16
