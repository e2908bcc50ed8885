/*
 * Picks the icon source for a file by offering it to one opener after another until one recognises
 * it. The .ico kind is implemented here and decodes its image on opening; the other kinds come
 * from their own modules.
 */
#include "shell/icon_sources.h"

#include <array>

#include "icon_file.h"
#include "ne_icons.h"
#include "pe_icons.h"
#include "shell/linux_icon_sources.h"

namespace win16 {
namespace {

// An icon file holds one icon (in several sizes and depths), or none when no image of it
// decodes.
class IcoSource : public IconSource {
  public:
    static std::unique_ptr<IconSource> open(const IconSourceFile& file) {
        std::optional<IconDirectory> dir = readIconDirectory(file.bytes);
        if (!dir || dir->type != IconFileType::Icon) return nullptr;
        // A readable icon directory gives a source even when no image decodes. It then counts 0
        // icons, which differs from the nullptr of an unrecognised file.
        return std::make_unique<IcoSource>(chooseIconImage(*dir));
    }

    explicit IcoSource(std::optional<IconImage> image) : image_(std::move(image)) {}

    std::size_t count() const override { return image_ ? 1 : 0; }
    std::optional<IconImage> icon(std::size_t index) const override {
        if (index != 0) return std::nullopt;
        return image_;
    }

  private:
    std::optional<IconImage> image_;
};

using Opener = std::unique_ptr<IconSource> (*)(const IconSourceFile&);
// Tried from first to last, and the first opener to return a source settles the kind.
constexpr std::array kSources{
    Opener{&IcoSource::open},   Opener{&openNeIconSource},       Opener{&openPeIconSource},
    Opener{&openPictureSource}, Opener{&openDesktopEntrySource}, Opener{&openNativeProgramSource},
};

}  // namespace

std::unique_ptr<IconSource> openIconSource(const IconSourceFile& file) {
    for (Opener open : kSources) {
        if (auto source = open(file)) return source;
    }
    return nullptr;
}

}  // namespace win16
