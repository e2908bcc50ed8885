// An icon source: a file of one kind that lists its icons. The kinds are in icon_sources.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "bitmap.h"

namespace win16 {

struct IconSourceFile {
    std::string path;                     // Unix path
    std::span<const std::uint8_t> bytes;  // the whole file; outlives the source
};

// Where a source's icons came from beyond the bytes of its own file, for the icon cache.
struct IconProvenance {
    bool cacheable = false;       // slow to make again (pictures, desktop entries, programs)
    bool throughFolders = false;  // looked for among the icon theme's and applications folders
    std::string picture;          // the picture file that the icon was read from, when another
};

class IconSource {
  public:
    virtual ~IconSource() = default;
    virtual IconProvenance provenance() const { return {}; }
    // How many icons the file holds.
    virtual std::size_t count() const = 0;
    // Icon `index` ready to draw at 32 x 32; nothing when there is no such icon.
    virtual std::optional<IconImage> icon(std::size_t index) const = 0;
};

// A file that shows one picture: one icon, or none when the picture did not decode.
class SingleIconSource : public IconSource {
  public:
    explicit SingleIconSource(std::optional<IconImage> image, IconProvenance provenance = {})
        : image_(std::move(image)), provenance_(std::move(provenance)) {}

    IconProvenance provenance() const override { return provenance_; }

    std::size_t count() const override { return image_ ? 1 : 0; }
    std::optional<IconImage> icon(std::size_t index) const override {
        if (index != 0) return std::nullopt;
        return image_;
    }

  private:
    std::optional<IconImage> image_;
    IconProvenance provenance_;
};

}  // namespace win16
