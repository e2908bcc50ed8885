// The freedesktop icon-theme look-up: which file shows an icon name at a size.
//
// Base directories, in order: ~/.icons, $XDG_DATA_HOME/icons (~/.local/share/icons),
// each of $XDG_DATA_DIRS/icons (/usr/local/share:/usr/share), /usr/share/pixmaps. A theme
// is the first base/<theme>/index.theme found; its files may lie below any base directory.
// The themes asked, in order: the user's theme, the themes it inherits (depth first, each
// once), then hicolor; at last the bare files base/<name>.png|.svg|.xpm.
//
// The user's theme: the WIN16_ICON_THEME setting, else gtk-icon-theme-name from
// $XDG_CONFIG_HOME/gtk-3.0/settings.ini, else hicolor.
//
// Within a theme, the first directory (in index order) whose size range holds the wanted
// size wins; else the directory nearest in size, the larger on a tie. Only directories of
// scale 1 count. Files are PNG, SVG or XPM, asked in that order in each directory.
//
// Limits: index.theme files over kMaxThemeIndexBytes or with a line over kMaxThemeLine are
// refused, at most kMaxThemeDirectories directories and kMaxThemes themes are used, and
// names that could leave their directory ("..", "/", empty) are refused.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win16 {

constexpr std::size_t kMaxThemeIndexBytes = 1u << 20;
constexpr std::size_t kMaxThemeLine = 64 * 1024;
constexpr std::size_t kMaxThemeDirectories = 4096;
constexpr std::size_t kMaxThemes = 16;

struct ThemeDirectory {
    enum class Type { Fixed, Scalable, Threshold };
    std::string name;
    Type type = Type::Threshold;
    int size = 0;
    int minSize = 0;
    int maxSize = 0;
    int threshold = 2;

    bool matches(int wanted) const;
    int distance(int wanted) const;
};

struct ThemeIndex {
    std::vector<std::string> inherits;
    std::vector<ThemeDirectory> directories;  // scale 1 only, with a valid size
};

// Nothing when the text breaks a limit or has no [Icon Theme] group.
std::optional<ThemeIndex> parseThemeIndex(std::string_view text);

// Where to look: filled from the process environment, or by tests.
struct IconThemeSearch {
    std::string theme;                  // the user's theme
    std::vector<std::string> baseDirs;  // in order

    // `themeSetting` is WIN16_ICON_THEME (may be empty).
    static IconThemeSearch fromEnvironment(const std::string& themeSetting);
};

struct ThemeIconFile {
    std::string path;
    int nominalSize = 0;  // of its directory; 0 for a bare file
};

// The file for icon `name` (no extension, no directory) at `size`; nothing when none.
std::optional<ThemeIconFile> findThemeIcon(const IconThemeSearch& search, std::string_view name,
                                           int size);

}  // namespace win16
