// The freedesktop icon-theme look-up: which file shows an icon name at a size.
//
// Base directories, in order: ~/.icons, $XDG_DATA_HOME/icons (~/.local/share/icons),
// each of $XDG_DATA_DIRS/icons (/usr/local/share:/usr/share), /usr/share/pixmaps. A theme
// is the first base/<theme>/index.theme found (icon_theme.h reads it); its files may lie
// below any base directory. The themes asked, in order: the user's theme, the themes it
// inherits (depth first, each once), then hicolor; at last the bare files
// base/<name>.png|.svg|.xpm.
//
// The user's theme: the WIN16_ICON_THEME setting, else gtk-icon-theme-name from
// $XDG_CONFIG_HOME/gtk-3.0/settings.ini, else hicolor.
//
// Within a theme, the first directory (in index order) whose size range holds the wanted
// size wins; else the directory nearest in size, the larger on a tie. Files are PNG, SVG or
// XPM, asked in that order in each directory.
//
// At most kMaxThemes themes are used, and names that could leave their directory ("..",
// "/", empty) are refused.
//
// With ThemeFolders, the disk is asked once per start: a theme folder whose icon-theme.cache
// (GTK's, gtk_icon_cache.h) is at least as new as the folder answers from that cache, with
// no look at the directories; any other folder is listed, each directory once, from the top
// down, so a directory that the index names but the disk lacks is never looked at. The
// choices are those of the files themselves; a file that the cache lists but the disk no
// longer holds is found and then fails to load, as in GTK.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "gtk_icon_cache.h"

namespace win16 {

// What the look-up has read of the theme folders in this run.
class ThemeFolders {
  public:
    // Whether folder/dir holds `file` (a name with its extension); `folder` is a base's
    // theme folder, or a base itself for the bare files (dir empty).
    bool holds(const std::string& folder, const std::string& dir, std::string_view name,
               std::string_view extension);

  private:
    const GtkIconCache* cacheOf(const std::string& folder);
    const std::set<std::string>* listing(const std::string& path);
    bool existsBelow(const std::string& folder, const std::string& dir);
    // Where a folder's cache puts `name`: a look-up asks for one name in one folder's every
    // directory and extension in a row, so the last answer is kept.
    const std::vector<GtkCachedIcon>& cachedIcons(const GtkIconCache& cache,
                                                  const std::string& folder, std::string_view name);

    std::mutex mutex_;
    std::map<std::string, std::optional<GtkIconCache>> caches_;
    std::map<std::string, std::optional<std::set<std::string>>> listings_;
    struct CachedName {
        std::string folder;
        std::string name;
        std::vector<GtkCachedIcon> icons;
    };
    std::optional<CachedName> lastCached_;
    // Whether folder/dir is there, for the directory asked last (once per extension).
    std::optional<std::pair<std::string, bool>> lastBelow_;
};

// Where to look: from the desktop's directories, or made by tests.
struct IconThemeSearch {
    std::string theme;                  // the user's theme
    std::vector<std::string> baseDirs;  // in order
    // What this run has read of the folders; none: every file is asked of the disk.
    std::shared_ptr<ThemeFolders> folders;

    // `themeSetting` is WIN16_ICON_THEME (may be empty); settings.ini is read now.
    static IconThemeSearch fromDesktop(const XdgDirectories& xdg, const std::string& themeSetting);
};

struct ThemeIconFile {
    std::string path;
    int nominalSize = 0;  // of its directory; 0 for a bare file
};

// The file for icon `name` (no extension, no directory) at `size`; nothing when none.
std::optional<ThemeIconFile> findThemeIcon(const IconThemeSearch& search, std::string_view name,
                                           int size);

}  // namespace win16
