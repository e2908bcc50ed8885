// ExtractIcon: icons from files, with the platform's answers for what holds none.
//
// `index` 0xFFFF or 0xFFFFFFFF (-1 in 16 or 32 bits) asks for the number of icons; any
// other index for that icon's handle, 0 when there is no such icon. A file that cannot be
// read, or is no icon source, holds no icons when counted (0) and gives 1 when asked for
// an icon, so callers can tell it from a program without icons. Results are remembered per file
// (Unix path, size, modification time) and index, so the same unchanged file gives the same handle
// again.
#pragma once

#include <cstdint>
#include <string_view>

#include "handles.h"

namespace win16 {

class Platform;

constexpr std::uint32_t kNotAnIconFile = 1;

// `dosPath` as the program names it; the result is a handle value, a count, 0 or 1.
std::uint32_t extractIcon(Platform& platform, std::string_view dosPath, std::uint32_t index);

}  // namespace win16
