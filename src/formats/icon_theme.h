// The freedesktop icon-theme index (a theme's index.theme): what the theme inherits and its
// directories of icons, each with the sizes it serves. Also the icon theme that a GTK
// settings.ini names. The look-up that reads the themes' folders is shell/icon_theme_lookup.h.
//
// Only directories of scale 1 with a valid size (1 to kMaxThemeIconSize) are kept, in index
// order; a directory whose name could leave the theme (absolute, "..") is left out.
//
// Limits: texts over kMaxThemeIndexBytes or with a line over kMaxThemeLine are refused, at
// most kMaxThemeDirectories directories and kMaxThemes inherited themes are read.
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
constexpr int kMaxThemeIconSize = 4096;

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

// gtk-icon-theme-name of the [Settings] group of a GTK settings.ini; "" when it has none.
std::string gtkIconThemeName(std::string_view settingsIni);

}  // namespace win16
