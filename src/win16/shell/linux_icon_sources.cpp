/*
 * Turns a file's bytes into an icon source, or null when the file is of another kind. Picture
 * files are decoded directly; desktop entries and native programs first yield an icon name, which
 * namedIconFile turns into a path and loadPicture then reads. Both ways end in decodeIconPicture,
 * which brings the picture to icon size. Settings, screen scale and the folders already read come
 * from the current Platform when there is one; without it plain defaults serve, and SVG is not
 * drawn. desktopFoldersStamp condenses the folders that such answers depend on into one number.
 */
#include "shell/linux_icon_sources.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

#include "backend/program_screen.h"
#include "core/platform.h"
#include "desktop_entry.h"
#include "icon_file.h"
#include "resource/svg_renderer.h"
#include "shell/program_entries.h"
#include "shell/program_file.h"
#include "shell/shell_service.h"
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
        // The name must be longer than the extension, so "gimp.png" becomes "gimp" while a bare
        // ".png" stays whole instead of becoming empty.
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
    // Stays empty for bytes of no known kind and for a PNG or XPM that fails to decode, so both
    // give nothing below.
    std::optional<RgbaPicture> picture;
    if (isPng(bytes)) picture = decodePng(bytes, kMaxIconSide);
    if (isXpm(bytes)) picture = decodeXpm(bytes, kMaxIconSide);
    // Drawn at the icon's own size: nothing is lost to scaling.
    if (isSvg(bytes))
        return Platform::exists() ? Platform::current().shell().icons().drawSvg(bytes, name)
                                  : std::nullopt;
    if (!picture) return std::nullopt;
    IconImage icon = iconFromPicture(*picture);
    IconImage shown = scaleIconImage(icon, kIconSide);
    // At scale N a picture of more pixels keeps them for the screen.
    const int scale = Platform::exists() ? Platform::current().screen().mapping().scale() : 1;
    // With icons of 32 and scale 2, a 48-pixel picture also gets a 64-pixel detail; a 24-pixel one
    // has no more to show and gets none.
    if (scale > 1 && std::max(picture->width, picture->height) > kIconSide)
        shown.detail = std::make_shared<const IconImage>(scaleIconImage(icon, kIconSide * scale));
    return shown;
}

std::optional<std::string> namedIconFile(const IconThemeSearch& search, std::string_view icon) {
    // An absolute path is returned without asking whether it exists; a missing file shows only
    // when the caller loads it.
    if (!icon.empty() && icon[0] == '/') return std::string(icon);
    auto file = findThemeIcon(search, withoutPictureExtension(icon), kIconSide);
    if (!file) return std::nullopt;
    return std::move(file->path);
}

IconThemeSearch currentIconThemeSearch() {
    IconThemeSearch search = IconThemeSearch::fromDesktop(
        desktopDirectories(),
        Platform::exists() ? Platform::current().settings().iconTheme : std::string());
    // Sharing the platform's ThemeFolders lets successive look-ups reuse what was read of the
    // disk; without a platform, folders stays null and each file is asked for directly.
    if (Platform::exists()) search.folders = Platform::current().shell().icons().themeFolders();
    return search;
}

std::unique_ptr<IconSource> openPictureSource(const IconSourceFile& file) {
    bool png = isPng(file.bytes) && pngSize(file.bytes);
    if (!png && !isXpm(file.bytes) && !isSvg(file.bytes)) return nullptr;
    // A recognised picture that does not decode still makes a source, with an empty image; null is
    // kept for files that are no picture.
    return std::make_unique<SingleIconSource>(decodeIconPicture(file.bytes, file.path),
                                              IconProvenance{.cacheable = true});
}

std::unique_ptr<IconSource> openDesktopEntrySource(const IconSourceFile& file) {
    if (!hasDesktopEntryName(file.path)) return nullptr;
    std::optional<DesktopEntry> entry = parseDesktopEntry(
        std::string(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
    if (!entry || entry->type != "Application") return nullptr;
    // Set before the look-up, because an entry whose icon is not found owes that answer to the
    // folders as well.
    IconProvenance provenance{.cacheable = true, .throughFolders = true};
    std::optional<IconImage> image;
    if (!entry->icon.empty()) {
        if (auto picture = namedIconFile(currentIconThemeSearch(), entry->icon)) {
            image = loadPicture(*picture);
            // The path is recorded even when the picture did not load, and moved only after
            // loadPicture has used it.
            provenance.picture = std::move(*picture);
        }
    }
    return std::make_unique<SingleIconSource>(std::move(image), std::move(provenance));
}

bool isNativeProgram(const IconSourceFile& file) {
    return startsAsProgram(file.bytes) && mayExecute(file.path);
}

std::unique_ptr<IconSource> openNativeProgramSource(const IconSourceFile& file) {
    if (!isNativeProgram(file)) return nullptr;
    // Made once for all the entries below, since making it reads the theme setting from
    // settings.ini again.
    IconThemeSearch search = currentIconThemeSearch();
    // Gives null for a picture that does not load, so the search goes on to the next entry, where
    // openDesktopEntrySource would answer with an empty source.
    auto shown = [](std::string picture) -> std::unique_ptr<IconSource> {
        std::optional<IconImage> image = loadPicture(picture);
        if (!image) return nullptr;
        return std::make_unique<SingleIconSource>(
            std::move(image),
            IconProvenance{
                .cacheable = true, .throughFolders = true, .picture = std::move(picture)});
    };
    // The platform's ProgramEntries keeps its index between calls; the temporary one scans the
    // application folders each time.
    std::vector<NamingEntry> entries =
        Platform::exists()
            ? Platform::current().shell().icons().programEntries().naming(file.path)
            : ProgramEntries(applicationFolders(desktopDirectories())).naming(file.path);
    for (const auto& [entryFile, entry] : entries) {
        if (entry.icon.empty()) continue;
        if (auto picture = namedIconFile(search, entry.icon)) {
            if (auto source = shown(std::move(*picture))) return source;
        }
    }
    // Last resort: a program at /usr/bin/gimp is looked up as the icon "gimp".
    auto picture = namedIconFile(search, baseName(file.path));
    return picture ? shown(std::move(*picture)) : nullptr;
}

namespace {

// FNV-1a, enough to tell one state of the folders from another.
class Stamp {
  public:
    void add(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        // The product wraps modulo 2^64 by design, and each step builds on the last, so the same
        // bytes in another order give another value.
        for (std::size_t i = 0; i < size; ++i) value_ = (value_ ^ p[i]) * 0x100000001B3ull;
    }
    // The closing zero is hashed too, which keeps "ab" then "c" apart from "a" then "bc". The view
    // must therefore end at a terminator, as a whole std::string or a literal does.
    void add(std::string_view text) { add(text.data(), text.size() + 1); }
    // The file as it stands: missing, or its inode, size and times.
    void addFile(const std::string& path) {
        add(path);
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return add("missing");
        for (std::int64_t v :
             {static_cast<std::int64_t>(st.st_ino), static_cast<std::int64_t>(st.st_size),
              static_cast<std::int64_t>(st.st_mtim.tv_sec),
              static_cast<std::int64_t>(st.st_mtim.tv_nsec)})
            add(&v, sizeof v);
    }
    // Never 0: a hash that comes out as 0 is given as 1.
    std::uint64_t value() const { return value_ ? value_ : 1; }

  private:
    std::uint64_t value_ = 0xCBF29CE484222325ull;
};

std::vector<std::string> subfolders(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec)) names.push_back(it->path().filename().string());
    }
    // Directory iteration has no fixed order; unsorted, unchanged folders could give a different
    // stamp.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::uint64_t desktopFoldersStamp() {
    Stamp stamp;
    IconThemeSearch search = currentIconThemeSearch();
    // The theme's name counts as well, so choosing another theme changes the stamp though no
    // folder did.
    stamp.add(search.theme);
    for (const std::string& base : search.baseDirs) {
        stamp.addFile(base);
        for (const std::string& theme : subfolders(base)) {
            std::string folder = base + "/" + theme;
            stamp.addFile(folder);
            stamp.addFile(folder + "/index.theme");
            stamp.addFile(folder + "/icon-theme.cache");
        }
    }
    // Adding, removing or renaming an entry changes its folder's modification time, so the entries
    // themselves are not visited.
    for (const std::string& folder : applicationFolders(desktopDirectories()))
        stamp.addFile(folder);
    return stamp.value();
}

}  // namespace win16
