#include "shell/icon_theme_lookup.h"

#include <array>
#include <map>
#include <set>

#include "file_kind.h"
#include "icon_theme.h"
#include "whole_file.h"

namespace win16 {
namespace {

constexpr std::string_view kHicolor = "hicolor";
constexpr std::array<std::string_view, 3> kExtensions{".png", ".svg", ".xpm"};

// One path component that stays inside its directory.
bool isSafeName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string gtkThemeName(const XdgDirectories& xdg) {
    if (xdg.configHome.empty()) return {};
    auto text = readWholeFile(xdg.configHome + "/gtk-3.0/settings.ini", kMaxThemeIndexBytes);
    return text ? gtkIconThemeName(*text) : std::string();
}

class ThemeLookup {
  public:
    ThemeLookup(const IconThemeSearch& search, std::string_view name, int size)
        : search_(search), name_(name), size_(size) {}

    std::optional<ThemeIconFile> run() {
        if (isSafeName(search_.theme)) visit(search_.theme, 0);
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
        if (!visited_.insert(theme).second) return;
        std::optional<ThemeIndex> index = indexOf(theme);
        if (!index) return;
        order_.push_back(theme);
        indexes_.emplace(theme, *index);
        for (const std::string& parent : index->inherits) {
            if (isSafeName(parent) && parent != kHicolor) visit(parent, depth + 1);
        }
    }

    std::optional<ThemeIndex> indexOf(const std::string& theme) const {
        for (const std::string& base : search_.baseDirs) {
            auto text = readWholeFile(base + "/" + theme + "/index.theme", kMaxThemeIndexBytes);
            if (text) return parseThemeIndex(*text);
        }
        return std::nullopt;
    }

    std::optional<ThemeIconFile> lookIn(const std::string& theme) const {
        std::optional<ThemeIconFile> nearest;
        int nearestDistance = 0;
        for (const ThemeDirectory& dir : indexes_.at(theme).directories) {
            auto file = fileIn(theme, dir.name);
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

    std::optional<std::string> fileIn(const std::string& theme, const std::string& dir) const {
        for (const std::string& base : search_.baseDirs) {
            for (std::string_view ext : kExtensions) {
                std::string path = base + "/" + theme + "/" + dir + "/" + name_ + std::string(ext);
                if (isRegularFile(path)) return path;
            }
        }
        return std::nullopt;
    }

    std::optional<ThemeIconFile> bareFile() const {
        for (const std::string& base : search_.baseDirs) {
            for (std::string_view ext : kExtensions) {
                std::string path = base + "/" + name_ + std::string(ext);
                if (isRegularFile(path)) return ThemeIconFile{path, 0};
            }
        }
        return std::nullopt;
    }

    const IconThemeSearch& search_;
    std::string name_;
    int size_;
    std::set<std::string> visited_;
    std::vector<std::string> order_;
    std::map<std::string, ThemeIndex> indexes_;
};

}  // namespace

IconThemeSearch IconThemeSearch::fromDesktop(const XdgDirectories& xdg,
                                             const std::string& themeSetting) {
    IconThemeSearch search;
    search.theme = themeSetting.empty() ? gtkThemeName(xdg) : themeSetting;
    if (search.theme.empty()) search.theme = kHicolor;
    if (!xdg.home.empty()) search.baseDirs.push_back(xdg.home + "/.icons");
    for (const std::string& d : xdg.dataSearch()) search.baseDirs.push_back(d + "/icons");
    search.baseDirs.push_back("/usr/share/pixmaps");
    return search;
}

std::optional<ThemeIconFile> findThemeIcon(const IconThemeSearch& search, std::string_view name,
                                           int size) {
    if (!isSafeName(name) || size < 1 || size > kMaxThemeIconSize) return std::nullopt;
    return ThemeLookup(search, name, size).run();
}

}  // namespace win16
