// A desktop entry file read from disk, within the size that desktop_entry.h allows.
#pragma once

#include <optional>
#include <string>

#include "desktop_entry.h"

namespace win16 {

// Reads and parses the file at the Unix path `path`; nothing when it cannot be read or is
// no entry.
std::optional<DesktopEntry> readDesktopEntry(const std::string& path);

}  // namespace win16
