/*
 * Turns an icon name and a pixel size into the path of a file, testing candidates with stat and
 * never opening the picture. findThemeIcon checks its arguments and runs a ThemeLookup, which
 * first walks the inherited themes into an ordered list, then asks each theme in that order, then
 * tries the bare files. Theme indexes and the GTK settings go through the same parser,
 * parseKeyFile. Nothing is kept between look-ups, so each one reads the index files again.
 */
#include "icon_theme.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <map>
#include <set>

#include "whole_file.h"

namespace win16 {
namespace {

constexpr std::string_view kHicolor = "hicolor";
// The order is the order of preference within one directory.
constexpr std::array<std::string_view, 3> kExtensions{".png", ".svg", ".xpm"};
// Bounds the wanted size and the sizes read from an index alike, so sums such as size + threshold
// stay at or below 8192 and cannot overflow an int.
constexpr int kMaxSize = 4096;

// stat follows symbolic links, so a link to a regular file counts, while a dangling link or a
// directory does not.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The result points into `s`. Stripping '\r' lets files with CRLF line ends parse the same way.
std::string_view trim(std::string_view s) {
    std::size_t start = s.find_first_not_of(" \t\r");
    // For blank text, substr would throw on npos.
    if (start == std::string_view::npos) return {};
    return s.substr(start, s.find_last_not_of(" \t\r") - start + 1);
}

// Blank items are skipped and do not count towards `limit`: "a, ,b," with a limit of 2 gives "a"
// and "b".
std::vector<std::string> splitList(std::string_view value, std::size_t limit) {
    std::vector<std::string> out;
    while (!value.empty() && out.size() < limit) {
        std::size_t comma = value.find(',');
        std::string_view item = trim(value.substr(0, comma));
        if (!item.empty()) out.emplace_back(item);
        value = comma == std::string_view::npos ? std::string_view{} : value.substr(comma + 1);
    }
    return out;
}

// The whole text must be a number from 1 to kMaxSize: "48" passes; "48px", "+48", "0", "4097" and
// an empty text do not.
std::optional<int> sizeValue(std::string_view text) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 1 || v > kMaxSize)
        return std::nullopt;
    return v;
}

// A key file: groups of key=value lines. Only what the look-up needs is kept; the first
// value of a key wins.
using Group = std::map<std::string, std::string, std::less<>>;
using KeyFile = std::map<std::string, Group, std::less<>>;

std::optional<KeyFile> parseKeyFile(std::string_view text) {
    // Breaking either limit refuses the whole text, not just the part beyond it.
    if (text.size() > kMaxThemeIndexBytes) return std::nullopt;
    KeyFile groups;
    Group* current = nullptr;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.size() > kMaxThemeLine) return std::nullopt;
        if (line.empty() || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            // A group header that comes twice continues the same group. The pointer stays good
            // while further groups are added, since map insertion does not move elements.
            current = &groups[std::string(line.substr(1, line.size() - 2))];
            continue;
        }
        // Splits at the first '=', so a value may contain more of them. Lines before the first
        // group header are dropped.
        std::size_t eq = line.find('=');
        if (!current || eq == std::string_view::npos) continue;
        // emplace leaves an existing key alone, which is what makes the first value win.
        current->emplace(std::string(trim(line.substr(0, eq))),
                         std::string(trim(line.substr(eq + 1))));
    }
    return groups;
}

// A missing key and an empty value look the same to callers. The view is good only as long as
// `group` is.
std::string_view valueOf(const Group& group, std::string_view key) {
    auto it = group.find(key);
    return it == group.end() ? std::string_view{} : std::string_view(it->second);
}

std::optional<ThemeDirectory> readDirectory(const std::string& name, const Group& group) {
    std::string_view scale = valueOf(group, "Scale");
    // Compared as text; a directory that gives no scale counts as scale 1.
    if (!scale.empty() && scale != "1") return std::nullopt;
    auto size = sizeValue(valueOf(group, "Size"));
    if (!size) return std::nullopt;
    // A missing or unknown Type stays Threshold. With only Size=48 given, the directory serves 46
    // to 50.
    ThemeDirectory dir{name, ThemeDirectory::Type::Threshold, *size, *size, *size, 2};
    std::string_view type = valueOf(group, "Type");
    if (type == "Fixed") dir.type = ThemeDirectory::Type::Fixed;
    if (type == "Scalable") dir.type = ThemeDirectory::Type::Scalable;
    // Missing or unusable limits fall back to Size, so the range then holds that one size.
    dir.minSize = sizeValue(valueOf(group, "MinSize")).value_or(*size);
    dir.maxSize = sizeValue(valueOf(group, "MaxSize")).value_or(*size);
    dir.threshold = sizeValue(valueOf(group, "Threshold")).value_or(2);
    return dir;
}

// One path component that stays inside its directory.
bool isSafeName(std::string_view name) {
    // The length 2 is needed: without it the literal would end at its NUL and only '/' would be
    // searched for. A NUL in a name would cut the path short at c_str().
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// A relative directory of a theme ("32x32/apps") that stays below the theme.
bool isSafeDirectory(std::string_view dir) {
    if (dir.empty() || dir[0] == '/' || dir.find('\0') != std::string_view::npos) return false;
    // Compares whole components, so "a/../b" is refused but "a/..b" passes.
    while (!dir.empty()) {
        std::size_t slash = dir.find('/');
        if (dir.substr(0, slash) == "..") return false;
        dir = slash == std::string_view::npos ? std::string_view{} : dir.substr(slash + 1);
    }
    return true;
}

// Unset and empty variables both give an empty string.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// An absolute directory from the environment, else the default below HOME.
std::string envDir(const char* name, const std::string& home, const char* fallback) {
    // A relative value is ignored, as it would depend on the working directory.
    std::string v = env(name);
    if (!v.empty() && v[0] == '/') return v;
    return home + fallback;
}

// Every failure gives an empty name, which fromEnvironment replaces by hicolor.
std::string gtkThemeName(const std::string& home) {
    std::string config = envDir("XDG_CONFIG_HOME", home, "/.config");
    auto text = readWholeFile(config + "/gtk-3.0/settings.ini", kMaxThemeIndexBytes);
    if (!text) return {};
    auto keys = parseKeyFile(*text);
    if (!keys) return {};
    auto group = keys->find("Settings");
    if (group == keys->end()) return {};
    return std::string(valueOf(group->second, "gtk-icon-theme-name"));
}

// State of a single look-up. It keeps a reference to the search, which must outlive it.
class ThemeLookup {
  public:
    ThemeLookup(const IconThemeSearch& search, std::string_view name, int size)
        : search_(search), name_(name), size_(size) {}

    std::optional<ThemeIconFile> run() {
        if (isSafeName(search_.theme)) visit(search_.theme, 0);
        // Skipped when hicolor is the user's own theme and was visited above.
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
        // Marked before its index is read, so a cycle such as A, B, A ends here, and a theme
        // without an index is not sought again.
        if (!visited_.insert(theme).second) return;
        std::optional<ThemeIndex> index = indexOf(theme);
        if (!index) return;
        // Added before its parents, which gives the depth-first order: a theme's own icons come
        // ahead of inherited ones.
        order_.push_back(theme);
        indexes_.emplace(theme, *index);
        for (const std::string& parent : index->inherits) {
            // hicolor is held back even when named as a parent, so that run() can put it behind
            // all the others.
            if (isSafeName(parent) && parent != kHicolor) visit(parent, depth + 1);
        }
    }

    std::optional<ThemeIndex> indexOf(const std::string& theme) const {
        for (const std::string& base : search_.baseDirs) {
            auto text = readWholeFile(base + "/" + theme + "/index.theme", kMaxThemeIndexBytes);
            // The first index that can be read decides. If it does not parse, the theme is dropped
            // and later base directories are not tried.
            if (text) return parseThemeIndex(*text);
        }
        return std::nullopt;
    }

    std::optional<ThemeIconFile> lookIn(const std::string& theme) const {
        std::optional<ThemeIconFile> nearest;
        int nearestDistance = 0;
        // at() finds the theme because visit() fills order_ and indexes_ together.
        for (const ThemeDirectory& dir : indexes_.at(theme).directories) {
            auto file = fileIn(theme, dir.name);
            // A directory without this icon takes no part in the size comparison.
            if (!file) continue;
            if (dir.matches(size_)) return ThemeIconFile{*file, dir.size};
            int d = dir.distance(size_);
            // With icons in fixed directories 32 and 48 and a wanted size of 40, both distances
            // are 8 and 48 wins.
            if (!nearest || d < nearestDistance ||
                (d == nearestDistance && dir.size > nearest->nominalSize)) {
                nearest = ThemeIconFile{*file, dir.size};
                nearestDistance = d;
            }
        }
        return nearest;
    }

    std::optional<std::string> fileIn(const std::string& theme, const std::string& dir) const {
        // The base directory outranks the extension: an .xpm in the first base is taken before a
        // .png in the second.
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
    // Names tried, including those without a usable index; order_ holds only themes that have one.
    std::set<std::string> visited_;
    std::vector<std::string> order_;
    std::map<std::string, ThemeIndex> indexes_;
};

}  // namespace

bool ThemeDirectory::matches(int wanted) const {
    switch (type) {
        case Type::Fixed:
            return wanted == size;
        case Type::Scalable:
            return minSize <= wanted && wanted <= maxSize;
        case Type::Threshold:
            return size - threshold <= wanted && wanted <= size + threshold;
    }
    return false;
}

// Gives 0 exactly where matches() is true. A Scalable directory of 16 to 256 is 44 away from 300;
// a Threshold directory of 32 with threshold 2 is 6 away from 40.
int ThemeDirectory::distance(int wanted) const {
    int low = size, high = size;
    if (type == Type::Scalable) low = minSize, high = maxSize;
    if (type == Type::Threshold) low = size - threshold, high = size + threshold;
    if (wanted < low) return low - wanted;
    if (wanted > high) return wanted - high;
    return 0;
}

std::optional<ThemeIndex> parseThemeIndex(std::string_view text) {
    std::optional<KeyFile> keys = parseKeyFile(text);
    if (!keys) return std::nullopt;
    auto theme = keys->find("Icon Theme");
    if (theme == keys->end()) return std::nullopt;
    ThemeIndex index;
    index.inherits = splitList(valueOf(theme->second, "Inherits"), kMaxThemes);
    // Keeps the order of the Directories list, on which lookIn relies for the first match. Groups
    // not listed there are ignored; listed names without a group are skipped but count towards the
    // limit.
    for (const std::string& name :
         splitList(valueOf(theme->second, "Directories"), kMaxThemeDirectories)) {
        auto group = keys->find(name);
        if (group == keys->end() || !isSafeDirectory(name)) continue;
        if (auto dir = readDirectory(name, group->second)) index.directories.push_back(*dir);
    }
    return index;
}

IconThemeSearch IconThemeSearch::fromEnvironment(const std::string& themeSetting) {
    IconThemeSearch search;
    std::string home = env("HOME");
    // Keeps the paths built from HOME absolute when it is unset or relative.
    if (home.empty() || home[0] != '/') home = "/nonexistent";
    search.theme = themeSetting.empty() ? gtkThemeName(home) : themeSetting;
    if (search.theme.empty()) search.theme = kHicolor;
    search.baseDirs.push_back(home + "/.icons");
    search.baseDirs.push_back(envDir("XDG_DATA_HOME", home, "/.local/share") + "/icons");
    std::string dirs = env("XDG_DATA_DIRS");
    if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
    std::string_view rest(dirs);
    // Empty and relative entries are dropped: "/a::b:/c" adds /a/icons and /c/icons. `rest` points
    // into `dirs`, which must stay unchanged during the loop.
    while (!rest.empty()) {
        std::size_t colon = rest.find(':');
        std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        if (!dir.empty() && dir[0] == '/') search.baseDirs.push_back(std::string(dir) + "/icons");
    }
    search.baseDirs.push_back("/usr/share/pixmaps");
    return search;
}

std::optional<ThemeIconFile> findThemeIcon(const IconThemeSearch& search, std::string_view name,
                                           int size) {
    // `name` and `size` are checked before any path is built. An extension in `name` is not
    // removed: "foo.png" would be sought as "foo.png.png".
    if (!isSafeName(name) || size < 1 || size > kMaxSize) return std::nullopt;
    return ThemeLookup(search, name, size).run();
}

}  // namespace win16
