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
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"

namespace win16 {

// Where to look: from the desktop's directories, or made by tests.
struct IconThemeSearch {
    std::string theme;                  // the user's theme
    std::vector<std::string> baseDirs;  // in order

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
