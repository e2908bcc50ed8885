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
std::unique_ptr<IconSource> openIcoSource(const IconSourceFile& file) {
    std::optional<IconDirectory> dir = readIconDirectory(file.bytes);
    if (!dir || dir->type != IconFileType::Icon) return nullptr;
    return std::make_unique<SingleIconSource>(chooseIconImage(*dir));
}

using Opener = std::unique_ptr<IconSource> (*)(const IconSourceFile&);
constexpr std::array kSources{
    Opener{&openIcoSource},     Opener{&openNeIconSource},       Opener{&openPeIconSource},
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
