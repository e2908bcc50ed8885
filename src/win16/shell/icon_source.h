// The kinds of file that ExtractIcon takes icons from. Each kind is one source: it
// recognises its files and lists their icons: .ico files, the desktop's own sources
// (linux_icon_sources.h), and programs and libraries (NE, PE) as further entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "bitmap.h"

namespace win16 {

struct IconSourceFile {
    std::string path;                     // Unix path
    std::span<const std::uint8_t> bytes;  // the whole file; outlives the source
};

class IconSource {
  public:
    virtual ~IconSource() = default;
    // How many icons the file holds.
    virtual std::size_t count() const = 0;
    // Icon `index` ready to draw at 32 x 32; nothing when there is no such icon.
    virtual std::optional<IconImage> icon(std::size_t index) const = 0;
};

// The source that knows `file`, or nullptr when the file holds no icons of a known kind.
std::unique_ptr<IconSource> openIconSource(const IconSourceFile& file);

}  // namespace win16
