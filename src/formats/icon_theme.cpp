/*
 * Reads two kinds of key file, a theme's index and GTK's settings, through one parser that turns
 * the text into a map of groups. The theme's main group gives the inherited themes and a list of
 * directory names; each listed name then leads to the group of the same name, which holds its
 * sizes. A directory that fails a check is skipped while the rest of the theme is kept. The kept
 * directories can say whether they serve a wanted size, or by how much they miss it.
 */
#include "icon_theme.h"

#include <charconv>
#include <map>

namespace win16 {
namespace {

std::string_view trim(std::string_view s) {
    std::size_t start = s.find_first_not_of(" \t\r");
    // A text of blanks alone must end here, as substr() throws when it starts at npos.
    if (start == std::string_view::npos) return {};
    return s.substr(start, s.find_last_not_of(" \t\r") - start + 1);
}

std::vector<std::string> splitList(std::string_view value, std::size_t limit) {
    std::vector<std::string> out;
    while (!value.empty() && out.size() < limit) {
        std::size_t comma = value.find(',');
        std::string_view item = trim(value.substr(0, comma));
        // Empty items are dropped and do not count towards the limit: "a,,b," gives "a" and "b".
        if (!item.empty()) out.emplace_back(item);
        value = comma == std::string_view::npos ? std::string_view{} : value.substr(comma + 1);
    }
    return out;
}

std::optional<int> sizeValue(std::string_view text) {
    int v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be a number, so "48px", "+48" and "" are refused, as is a number too
    // large for int.
    if (ec != std::errc() || end != text.data() + text.size() || v < 1 || v > kMaxThemeIconSize)
        return std::nullopt;
    return v;
}

// A key file: groups of key=value lines. The first value of a key wins.
using Group = std::map<std::string, std::string, std::less<>>;
using KeyFile = std::map<std::string, Group, std::less<>>;

std::optional<KeyFile> parseKeyFile(std::string_view text) {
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
            // A map does not move its elements, so the pointer stays good while later groups are
            // added. A group that comes again goes on filling the first one.
            current = &groups[std::string(line.substr(1, line.size() - 2))];
            continue;
        }
        std::size_t eq = line.find('=');
        if (!current || eq == std::string_view::npos) continue;
        current->emplace(std::string(trim(line.substr(0, eq))),
                         std::string(trim(line.substr(eq + 1))));
    }
    return groups;
}

// A missing key and an empty value look alike to the caller. The view points into the group and
// must not outlive it.
std::string_view valueOf(const Group& group, std::string_view key) {
    auto it = group.find(key);
    return it == group.end() ? std::string_view{} : std::string_view(it->second);
}

std::optional<ThemeDirectory> readDirectory(const std::string& name, const Group& group) {
    std::string_view scale = valueOf(group, "Scale");
    if (!scale.empty() && scale != "1") return std::nullopt;
    auto size = sizeValue(valueOf(group, "Size"));
    if (!size) return std::nullopt;
    ThemeDirectory dir{name, ThemeDirectory::Type::Threshold, *size, *size, *size, 2};
    std::string_view type = valueOf(group, "Type");
    if (type == "Fixed") dir.type = ThemeDirectory::Type::Fixed;
    if (type == "Scalable") dir.type = ThemeDirectory::Type::Scalable;
    // Limits that are missing or out of range fall back to the size itself.
    dir.minSize = sizeValue(valueOf(group, "MinSize")).value_or(*size);
    dir.maxSize = sizeValue(valueOf(group, "MaxSize")).value_or(*size);
    dir.threshold = sizeValue(valueOf(group, "Threshold")).value_or(2);
    return dir;
}

// A relative directory of a theme ("32x32/apps") that stays below the theme.
bool isSafeDirectory(std::string_view dir) {
    if (dir.empty() || dir[0] == '/' || dir.find('\0') != std::string_view::npos) return false;
    while (!dir.empty()) {
        std::size_t slash = dir.find('/');
        // Whole path parts are compared: "a/../b" is refused, "a..b" is not.
        if (dir.substr(0, slash) == "..") return false;
        dir = slash == std::string_view::npos ? std::string_view{} : dir.substr(slash + 1);
    }
    return true;
}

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

// The gap to the nearest size served, 0 inside the range. For size 48 with threshold 2, a wanted
// 64 gives 64 - 50 = 14.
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
    for (const std::string& name :
         splitList(valueOf(theme->second, "Directories"), kMaxThemeDirectories)) {
        auto group = keys->find(name);
        if (group == keys->end() || !isSafeDirectory(name)) continue;
        if (auto dir = readDirectory(name, group->second)) index.directories.push_back(*dir);
    }
    return index;
}

std::string gtkIconThemeName(std::string_view settingsIni) {
    std::optional<KeyFile> keys = parseKeyFile(settingsIni);
    if (!keys) return {};
    auto group = keys->find("Settings");
    if (group == keys->end()) return {};
    // Copied, because the key file that the view points into ends with this function.
    return std::string(valueOf(group->second, "gtk-icon-theme-name"));
}

}  // namespace win16
