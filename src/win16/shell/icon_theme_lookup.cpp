/*
 * Finds the picture file for an icon name and size among the desktop's icon themes.
 * IconThemeSearch::fromDesktop settles the theme and the base directories, and findThemeIcon runs
 * one ThemeLookup over them: it first lines up the theme, its ancestors and hicolor, then asks
 * them in turn, and last tries files lying directly in the bases. Whether a file exists is asked
 * of the disk each time, or of a ThemeFolders when the search carries one. That object remembers
 * directory listings and GTK icon caches, so many look-ups in a row read each folder once.
 */
#include "shell/icon_theme_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include <array>
#include <map>
#include <set>

#include "file_kind.h"
#include "icon_theme.h"
#include "shell/parsed_files.h"
#include "whole_file.h"

namespace win16 {
namespace {

constexpr std::string_view kHicolor = "hicolor";
constexpr std::size_t kMaxGtkCacheBytes = 64u << 20;
// In order of preference: within one folder a .png wins over an .svg, and that over an .xpm.
constexpr std::array<std::string_view, 3> kExtensions{".png", ".svg", ".xpm"};

// One path component that stays inside its directory.
bool isSafeName(std::string_view name) {
    // The length 2 is needed: without it the view would end at the NUL and the search would look
    // for the slash alone.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string gtkThemeName(const XdgDirectories& xdg) {
    if (xdg.configHome.empty()) return {};
    auto text = readWholeFile(xdg.configHome + "/gtk-3.0/settings.ini", kMaxThemeIndexBytes);
    return text ? gtkIconThemeName(*text) : std::string();
}

// Every program's icon is looked for through the same themes, and hicolor's index is large.
ParsedFiles<std::optional<ThemeIndex>>& parsedIndexes() {
    static ParsedFiles<std::optional<ThemeIndex>> indexes(64);
    return indexes;
}

// Serves one look-up. It keeps a reference to the search, which must outlive it.
class ThemeLookup {
  public:
    ThemeLookup(const IconThemeSearch& search, std::string_view name, int size)
        : search_(search), name_(name), size_(size) {}

    std::optional<ThemeIconFile> run() {
        if (isSafeName(search_.theme)) visit(search_.theme, 0);
        // Skipped when the chosen theme is hicolor itself, which is then already visited.
        if (!visited_.contains(std::string(kHicolor))) visit(std::string(kHicolor), 0);
        for (const std::string& theme : order_) {
            if (auto found = lookIn(theme)) return found;
        }
        return bareFile();
    }

  private:
    // The themes in asking order, each once, bounded in depth and number.
    void visit(const std::string& theme, int depth) {
        if (depth > static_cast<int>(kMaxThemes) || order_.size() >= kMaxThemes) return;
        // Marked before the index is read, so themes that inherit from each other end here, and a
        // theme without an index is not searched for twice.
        if (!visited_.insert(theme).second) return;
        std::optional<ThemeIndex> index = indexOf(theme);
        if (!index) return;
        // Placed before its parents, depth first: if A inherits B and C, and B inherits D, the
        // order is A, B, D, C.
        order_.push_back(theme);
        for (const std::string& parent : index->inherits) {
            // hicolor is passed over as a parent because run adds it after all others; taken here,
            // it could come before a more specific theme.
            if (isSafeName(parent) && parent != kHicolor) visit(parent, depth + 1);
        }
        // Comes after the loop because the move empties the index whose parents the loop reads.
        // Each theme in order_ gets its entry here, which lets lookIn use at().
        themes_.emplace(theme, Theme{std::move(*index), foldersOf(theme)});
    }

    // The base directories that hold a folder of the theme, each looked at once: a theme's
    // icons are asked for in every one of its directories, and most bases have no such folder.
    std::vector<std::string> foldersOf(const std::string& theme) const {
        std::vector<std::string> folders;
        for (const std::string& base : search_.baseDirs) {
            std::string folder = base + "/" + theme;
            if (isDirectory(folder)) folders.push_back(std::move(folder));
        }
        return folders;
    }

    // The first base with an index describes the theme for all bases; the icons themselves may lie
    // in any of the theme's folders.
    std::optional<ThemeIndex> indexOf(const std::string& theme) const {
        for (const std::string& base : search_.baseDirs) {
            std::string path = base + "/" + theme + "/index.theme";
            if (auto index = parsedIndexes().read(path, kMaxThemeIndexBytes, parseThemeIndex))
                return *index;
        }
        return std::nullopt;
    }

    // The first directory that matches the size and has the file wins at once. Otherwise the
    // smallest distance wins, and on a tie the larger nominal size: if directories of 24 and 40
    // both report distance 8, the one of 40 is taken, whichever comes first. A near miss in this
    // theme still goes before an exact match in a parent.
    std::optional<ThemeIconFile> lookIn(const std::string& theme) const {
        std::optional<ThemeIconFile> nearest;
        int nearestDistance = 0;
        const Theme& t = themes_.at(theme);
        for (const ThemeDirectory& dir : t.index.directories) {
            auto file = fileIn(t.folders, dir.name);
            if (!file) continue;
            if (dir.matches(size_)) return ThemeIconFile{*file, dir.size};
            int d = dir.distance(size_);
            if (!nearest || d < nearestDistance ||
                (d == nearestDistance && dir.size > nearest->nominalSize)) {
                nearest = ThemeIconFile{*file, dir.size};
                nearestDistance = d;
            }
        }
        return nearest;
    }

    bool holds(const std::string& folder, const std::string& dir, std::string_view ext) const {
        if (search_.folders) return search_.folders->holds(folder, dir, name_, ext);
        return isRegularFile(folder + (dir.empty() ? "" : "/" + dir) + "/" + name_ +
                             std::string(ext));
    }

    // The folder counts before the extension: an .xpm in an earlier base is taken before a .png in
    // a later one.
    std::optional<std::string> fileIn(const std::vector<std::string>& folders,
                                      const std::string& dir) const {
        for (const std::string& folder : folders) {
            for (std::string_view ext : kExtensions) {
                if (holds(folder, dir, ext))
                    return folder + "/" + dir + "/" + name_ + std::string(ext);
            }
        }
        return std::nullopt;
    }

    std::optional<ThemeIconFile> bareFile() const {
        for (const std::string& base : search_.baseDirs) {
            for (std::string_view ext : kExtensions) {
                // The empty directory name means the base itself. The size is given as 0 since no
                // theme directory states one.
                if (holds(base, "", ext))
                    return ThemeIconFile{base + "/" + name_ + std::string(ext), 0};
            }
        }
        return std::nullopt;
    }

    const IconThemeSearch& search_;
    std::string name_;
    int size_;
    std::set<std::string> visited_;
    std::vector<std::string> order_;
    struct Theme {
        ThemeIndex index;
        std::vector<std::string> folders;  // base/theme, in the bases' order
    };
    std::map<std::string, Theme> themes_;
};

std::optional<GtkIconCache> readGtkCache(const std::string& folder) {
    const std::string path = folder + "/icon-theme.cache";
    struct stat cacheStat {
    }, folderStat{};
    // Both times are needed for the comparison below; equal times count as up to date.
    if (::stat(path.c_str(), &cacheStat) != 0 || ::stat(folder.c_str(), &folderStat) != 0)
        return std::nullopt;
    // Older than its folder: icons came or went since it was made.
    if (cacheStat.st_mtim.tv_sec < folderStat.st_mtim.tv_sec ||
        (cacheStat.st_mtim.tv_sec == folderStat.st_mtim.tv_sec &&
         cacheStat.st_mtim.tv_nsec < folderStat.st_mtim.tv_nsec))
        return std::nullopt;
    std::optional<std::string> text = readWholeFile(path, kMaxGtkCacheBytes);
    if (!text) return std::nullopt;
    return GtkIconCache::parse(std::vector<std::uint8_t>(text->begin(), text->end()));
}

}  // namespace

const GtkIconCache* ThemeFolders::cacheOf(const std::string& folder) {
    auto it = caches_.find(folder);
    // A missing or outdated cache is remembered as well, as an empty optional, so it is not looked
    // for again.
    if (it == caches_.end()) it = caches_.emplace(folder, readGtkCache(folder)).first;
    return it->second ? &*it->second : nullptr;
}

const std::set<std::string>* ThemeFolders::listing(const std::string& path) {
    auto it = listings_.find(path);
    if (it == listings_.end()) {
        std::optional<std::set<std::string>> names;
        if (DIR* dir = ::opendir(path.c_str())) {
            names.emplace();
            while (const dirent* entry = ::readdir(dir)) names->insert(entry->d_name);
            ::closedir(dir);
        }
        // A folder that cannot be opened is stored without names, so later questions about it cost
        // no system call.
        it = listings_.emplace(path, std::move(names)).first;
    }
    return it->second ? &*it->second : nullptr;
}

// Whether folder/dir is there, each level asked of its parent's listing.
bool ThemeFolders::existsBelow(const std::string& folder, const std::string& dir) {
    std::string at = folder;
    std::string_view rest = dir;
    while (!rest.empty()) {
        std::size_t slash = rest.find('/');
        std::string part(rest.substr(0, slash));
        const std::set<std::string>* names = listing(at);
        if (!names || !names->contains(part)) return false;
        at += "/" + part;
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    return true;
}

const std::vector<GtkCachedIcon>& ThemeFolders::cachedIcons(const GtkIconCache& cache,
                                                            const std::string& folder,
                                                            std::string_view name) {
    // One remembered answer is enough to help, since a look-up asks for the same name again for
    // each extension and directory.
    if (!lastCached_ || lastCached_->folder != folder || lastCached_->name != name)
        lastCached_ = CachedName{folder, std::string(name), cache.find(name)};
    return lastCached_->icons;
}

bool ThemeFolders::holds(const std::string& folder, const std::string& dir, std::string_view name,
                         std::string_view extension) {
    // Held for the whole question: the helpers change the remembered listings, caches and last
    // answers without locking themselves.
    std::lock_guard lock(mutex_);
    if (!dir.empty()) {
        if (const GtkIconCache* cache = cacheOf(folder)) {
            unsigned wanted = extension == ".png"   ? GtkCachedIcon::Png
                              : extension == ".svg" ? GtkCachedIcon::Svg
                                                    : GtkCachedIcon::Xpm;
            for (const GtkCachedIcon& icon : cachedIcons(*cache, folder, name)) {
                if ((icon.flags & wanted) && cache->directories()[icon.directory] == dir)
                    return true;
            }
            // A usable GTK cache has the last word, and the directory is not read to confirm a
            // miss.
            return false;
        }
        std::string below = folder + "/" + dir;
        // The extensions are asked one after another for the same directory, so the last result
        // spares walking the levels again.
        if (!lastBelow_ || lastBelow_->first != below)
            lastBelow_ = {below, existsBelow(folder, dir)};
        if (!lastBelow_->second) return false;
    }
    const std::set<std::string>* names = listing(dir.empty() ? folder : folder + "/" + dir);
    return names && names->contains(std::string(name) + std::string(extension));
}

IconThemeSearch IconThemeSearch::fromDesktop(const XdgDirectories& xdg,
                                             const std::string& themeSetting) {
    IconThemeSearch search;
    // An explicit setting wins over the GTK one, and hicolor stands in when neither names a theme.
    search.theme = themeSetting.empty() ? gtkThemeName(xdg) : themeSetting;
    if (search.theme.empty()) search.theme = kHicolor;
    // The order matters: for the same theme directory and in bareFile, the earlier base wins, so
    // the user's own icons go before the system's.
    if (!xdg.home.empty()) search.baseDirs.push_back(xdg.home + "/.icons");
    for (const std::string& d : xdg.dataSearch()) search.baseDirs.push_back(d + "/icons");
    search.baseDirs.push_back("/usr/share/pixmaps");
    return search;
}

std::optional<ThemeIconFile> findThemeIcon(const IconThemeSearch& search, std::string_view name,
                                           int size) {
    // The name becomes part of paths, so one with a slash is refused here, before any directory is
    // touched.
    if (!isSafeName(name) || size < 1 || size > kMaxThemeIconSize) return std::nullopt;
    return ThemeLookup(search, name, size).run();
}

}  // namespace win16
