// Icons of 16-bit programs and libraries: the NE ("new executable") format.
//
// Behind the DOS header, the NE header gives the resource table's place (relative to the
// header): an alignment shift, then type blocks (type id, count, four reserved bytes), each
// followed by `count` 12-byte entries (offset and length in alignment units, flags, id,
// two reserved words), ended by a type id of 0. Integer types and ids carry the high bit;
// icons are type 3, icon groups type 14.
//
// The table ends where the resident names begin. A file with a readable NE header is a
// program: an unreadable or cut resource table gives the groups read before the damage, and
// a resource whose data lies outside the file is dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "icon_source.h"
#include "resource_icons.h"

namespace win16 {

// The icons and groups of an NE file; nothing when the file is no NE file.
std::optional<ResourceIcons> readNeIcons(std::span<const std::uint8_t> file);

// The entry of the icon source table.
std::unique_ptr<IconSource> openNeIconSource(const IconSourceFile& file);

}  // namespace win16
