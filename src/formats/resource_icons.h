// Icons kept as resources of a program or library (NE and PE files), common to both formats.
//
// Such a file holds icon groups and icons. An icon resource is one image as an .ico file
// holds it (a DIB with its AND mask, or a PNG picture) without the file's directory; a group
// resource is an .ico directory (6-byte header, 14-byte entries) whose entries end with the
// id of an icon resource instead of an offset. The file's icon n is its group n, in the
// order of the resource table, drawn from the group's best image (the .ico file rule).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "bitmap.h"
#include "icon_source.h"

namespace win16 {

struct ResourceIcons {
    std::vector<std::span<const std::uint8_t>> groups;             // in resource-table order
    std::map<std::uint16_t, std::span<const std::uint8_t>> icons;  // by id; the first wins
};

// The program keeps counts of icons in signed 16 bits; icons past this one are not offered.
constexpr std::size_t kMaxResourceIcons = 0x7FFF;

// Group `group`'s image to draw at 32 x 32; nothing when no image of it decodes.
std::optional<IconImage> chooseGroupImage(const ResourceIcons& icons, std::size_t group);

// The source of a file whose resources were read into `icons`: its first kMaxResourceIcons
// groups.
std::unique_ptr<IconSource> makeResourceIconSource(ResourceIcons icons);

// Where the file's new-style header (NE or PE) starts, from its DOS header ("MZ" and the
// offset at 0x3C); nothing when that is missing or lies outside the file.
std::optional<std::uint64_t> newHeaderOffset(std::span<const std::uint8_t> file);

}  // namespace win16
