#include "shell/linux_icon_sources.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/platform.h"
#include "desktop_entry.h"
#include "icon_file.h"
#include "resource/svg_renderer.h"
#include "shell/program_entries.h"
#include "shell/program_file.h"
#include "whole_file.h"
#include "xpm_decoder.h"

namespace win16 {
namespace {

// Icon pictures are small; anything larger is refused unread.
constexpr std::uint64_t kMaxPictureBytes = 4u << 20;

std::optional<std::vector<std::uint8_t>> readPicture(const std::string& path) {
    std::optional<std::string> text = readWholeFile(path, kMaxPictureBytes);
    if (!text) return std::nullopt;
    return std::vector<std::uint8_t>(text->begin(), text->end());
}

std::optional<IconImage> loadPicture(const std::string& path) {
    auto bytes = readPicture(path);
    if (!bytes) return std::nullopt;
    return decodeIconPicture(*bytes, path);
}

std::string_view baseName(std::string_view path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view withoutPictureExtension(std::string_view name) {
    for (std::string_view ext : {".png", ".xpm", ".svg"}) {
        if (name.size() > ext.size() && name.ends_with(ext))
            return name.substr(0, name.size() - ext.size());
    }
    return name;
}

// The platform's base directories; without a platform, the system's only.
const XdgDirectories& desktopDirectories() {
    static const XdgDirectories systemOnly;
    return Platform::exists() ? Platform::current().settings().xdg : systemOnly;
}

}  // namespace

std::optional<IconImage> decodeIconPicture(std::span<const std::uint8_t> bytes,
                                           const std::string& name) {
    std::optional<RgbaPicture> picture;
    if (isPng(bytes)) picture = decodePng(bytes, kMaxIconSide);
    if (isXpm(bytes)) picture = decodeXpm(bytes, kMaxIconSide);
    // Drawn at the icon's own size: nothing is lost to scaling.
    if (isSvg(bytes) && Platform::exists())
        picture = Platform::current().svg().render(bytes, kIconSide, name);
    if (!picture) return std::nullopt;
    return scaleIconImage(iconFromPicture(*picture), kIconSide);
}

std::optional<IconImage> loadNamedIcon(const IconThemeSearch& search, std::string_view icon) {
    if (!icon.empty() && icon[0] == '/') return loadPicture(std::string(icon));
    auto file = findThemeIcon(search, withoutPictureExtension(icon), kIconSide);
    if (!file) return std::nullopt;
    return loadPicture(file->path);
}

IconThemeSearch currentIconThemeSearch() {
    return IconThemeSearch::fromDesktop(
        desktopDirectories(),
        Platform::exists() ? Platform::current().settings().iconTheme : std::string());
}

std::unique_ptr<IconSource> openPictureSource(const IconSourceFile& file) {
    bool png = isPng(file.bytes) && pngSize(file.bytes);
    if (!png && !isXpm(file.bytes) && !isSvg(file.bytes)) return nullptr;
    return std::make_unique<SingleIconSource>(decodeIconPicture(file.bytes, file.path));
}

std::unique_ptr<IconSource> openDesktopEntrySource(const IconSourceFile& file) {
    if (!hasDesktopEntryName(file.path)) return nullptr;
    std::optional<DesktopEntry> entry = parseDesktopEntry(
        std::string(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
    if (!entry || entry->type != "Application") return nullptr;
    std::optional<IconImage> image;
    if (!entry->icon.empty()) image = loadNamedIcon(currentIconThemeSearch(), entry->icon);
    return std::make_unique<SingleIconSource>(std::move(image));
}

std::unique_ptr<IconSource> openNativeProgramSource(const IconSourceFile& file) {
    if (!startsAsProgram(file.bytes) || !mayExecute(file.path)) return nullptr;
    IconThemeSearch search = currentIconThemeSearch();
    for (const DesktopEntry& entry :
         entriesNaming(file.path, applicationFolders(desktopDirectories()))) {
        if (entry.icon.empty()) continue;
        if (auto image = loadNamedIcon(search, entry.icon))
            return std::make_unique<SingleIconSource>(std::move(image));
    }
    std::optional<IconImage> image = loadNamedIcon(search, baseName(file.path));
    if (!image) return nullptr;
    return std::make_unique<SingleIconSource>(std::move(image));
}

}  // namespace win16
