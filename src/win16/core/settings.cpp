/*
 * Turns environment variables into one Settings value, falling back to a default wherever a value
 * is unset or cannot be used. Small parsers each take one form of text and answer with nothing
 * when it does not fit, so the caller can leave the field as it was. Settings::fromEnvironment
 * drives them, and its order matters: the home is settled first, then the directories and the C
 * drive that are built on it, then the user's own drive list over those. The table of descriptions
 * serves twice, as the text handed out for help and as the list that variable names are checked
 * against while compiling.
 */
#include "core/settings.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "ascii.h"

namespace win16 {

namespace {

// Being constexpr lets described() search the rows during compilation. The defaults here are
// prose, not tied to the values in Settings or to the code below, so a changed default must be
// changed in both places.
constexpr SettingDescription kSettings[] = {
    {"WIN16_BACKEND",
     "wayland (the compositor that WAYLAND_DISPLAY names, with the wlr layer shell), x11 (the X "
     "display that DISPLAY names) or headless (in memory, for tests and automation)",
     "wayland where WAYLAND_DISPLAY names a compositor with the layer shell, else x11 (one line "
     "says so when a Wayland session lacks it); with no DISPLAY either, the dock says \"no X "
     "display\" and exits with status 2"},
    {"WIN16_SCREEN",
     "the headless screen: its size, WxH, or its monitors, [NAME:]WxH[+X+Y] separated by commas "
     "(800x600,HDMI-1:1024x768+800+0)",
     "640x480"},
    {"WIN16_MONITOR",
     "the primary monitor, whose top-left corner is (0, 0) for the program and whose size is its "
     "screen: an output name (HDMI-1; on Wayland the compositor's) or a 0-based index in the "
     "display's list (as xrandr --listmonitors numbers them; under XWayland, whose RandR outputs "
     "are XWAYLAND0 and on, the index)",
     "the RandR primary output, else the first monitor (Xinerama heads where RandR knows fewer)"},
    {"WIN16_SCALE",
     "every program pixel shown as an N x N square, 1 to 4; the program sees a screen N times "
     "smaller",
     "Xft.dpi / 96 rounded (1 to 4), else 1; on Wayland the outputs' largest scale"},
    {"WIN16_WINDIR",
     "the Windows directory, which holds pellamor.ini, win.ini and PROGMAN.EXE (a Unix path)",
     "$XDG_CONFIG_HOME/pellamor, else ~/.config/pellamor (HOME, else the login's home in the "
     "password database); with neither, none: the dock runs on its defaults and saves nothing"},
    {"WIN16_DRIVES", "drive letters onto Unix directories, C=/home/me;D=/mnt/data",
     "C=the home (as above);Z=/"},
    {"WIN16_DBLCLK_MS", "double-click time in milliseconds, 1 to 9999", "500"},
    {"WIN16_SCREENSHOT", "headless: write a PNG of the screen to this file whenever it changed",
     "none"},
    {"WIN16_EXIT_COMMAND",
     "the command that Exit Windows runs to end the desktop session (split like a DOS command "
     "line, never through a shell)",
     "loginctl terminate-session $XDG_SESSION_ID when that is set (not on headless)"},
    {"WIN16_EXIT",
     "headless without an exit command: accept ends the session, anything else refuses", "refuse"},
    {"WIN16_ICON_THEME",
     "the icon theme that ExtractIcon asks first for the icons of programs and desktop entries "
     "(then what it inherits, then hicolor)",
     "gtk-icon-theme-name of $XDG_CONFIG_HOME/gtk-3.0/settings.ini, else hicolor"},
    {"WIN16_ALLOC_LIMIT", "test hook: zero-filled allocations above this many bytes fail", "none"},
    {"WIN16_X11_PUBLISH_PRESENTS",
     "test hook: 1 makes the X11 backend write its running counts of presents and pixels sent onto "
     "each window (_WIN16_PRESENTED)",
     "off"},
};

constexpr bool described(std::string_view name) {
    if (!name.starts_with("WIN16_")) return true;  // HOME, XDG_*: the desktop's, not ours
    for (const SettingDescription& d : kSettings) {
        if (name == d.name) return true;
    }
    return false;
}

// The name of a variable read below. A WIN16_* name must have its row in kSettings, or the
// build stops here, so --help never misses a setting.
struct Variable {
    const char* name;
    // Implicit, so that env("WIN16_SCALE") converts its literal, and consteval, so that the check
    // costs nothing at run time. A throw reached during constant evaluation is a compile error; a
    // name known only at run time cannot be passed at all.
    consteval Variable(const char* n) : name(n) {
        if (!described(n)) throw "add this WIN16_ setting to kSettings (and the manual page)";
    }
};

// Unset and set to nothing both come back as an empty string, so the readers below treat the two
// alike.
std::string env(Variable variable) {
    const char* v = std::getenv(variable.name);
    return v ? v : "";
}

// The number must reach the end of the text: "12ms" stops at the m and is refused, as is "-1". A
// number too large for long long comes back from strtoll as the largest one, so a caller with an
// upper bound must still test it.
std::optional<long long> parseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || v < 0) return std::nullopt;
    return v;
}

// Plain digits, 0 to 16384.
std::optional<int> coordinate(std::string_view digits) {
    // The length is checked before adding up: five digits reach at most 99999, which cannot
    // overflow an int. It also refuses longer spellings of small numbers, such as "000640".
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    int v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v <= 16384 ? std::optional<int>(v) : std::nullopt;
}

// "WxH", each side 1 to 16384 pixels in plain digits; anything else is unusable.
std::optional<Size> parseScreen(std::string_view text) {
    // Splits at the first x, so "640x480x2" leaves "480x2" as the height, which coordinate()
    // refuses. A list of monitors fails here in the same way, on its comma, and readScreen relies
    // on that.
    std::size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    auto w = coordinate(text.substr(0, x));
    auto h = coordinate(text.substr(x + 1));
    if (!w || !h || *w < 1 || *h < 1) return std::nullopt;
    return Size{*w, *h};
}

// "[NAME:]WxH[+X+Y]": a monitor with an optional name and its corner on the display.
std::optional<Monitor> parseMonitor(std::string_view item) {
    // The parts are peeled off from the outside: the name up to the colon, the corner from the
    // first plus, and what remains is the size. "HDMI-1:1024x768+800+0" gives the name HDMI-1, the
    // corner (800, 0) and the size 1024x768. The name goes first so that an x or a plus inside it
    // is not taken for part of the geometry.
    Monitor m;
    if (std::size_t colon = item.find(':'); colon != std::string_view::npos) {
        m.name = std::string(item.substr(0, colon));
        if (m.name.empty() || m.name.size() > 32) return std::nullopt;
        item = item.substr(colon + 1);
    }
    Point at;
    if (std::size_t plus = item.find('+'); plus != std::string_view::npos) {
        std::string_view corner = item.substr(plus + 1);
        std::size_t second = corner.find('+');
        // A corner needs both offsets: "640x480+800" is refused. With no plus at all the monitor
        // keeps the default Point.
        if (second == std::string_view::npos) return std::nullopt;
        auto x = coordinate(corner.substr(0, second));
        auto y = coordinate(corner.substr(second + 1));
        if (!x || !y) return std::nullopt;
        at = {*x, *y};
        item = item.substr(0, plus);
    }
    auto size = parseScreen(item);
    if (!size) return std::nullopt;
    m.rect = Rect::fromSize(at.x, at.y, size->width, size->height);
    return m;
}

// A comma-separated list of monitors; one unusable item makes the whole list unusable.
std::optional<std::vector<Monitor>> parseMonitors(std::string_view text) {
    std::vector<Monitor> monitors;
    for (;;) {
        std::size_t comma = text.find(',');
        auto m = parseMonitor(text.substr(0, comma));
        // The count is tested before the push, so sixteen monitors pass and a seventeenth refuses
        // the list. A trailing comma leaves an empty item, which refuses it too.
        if (!m || monitors.size() == 16) return std::nullopt;
        monitors.push_back(*m);
        if (comma == std::string_view::npos) return monitors;
        text = text.substr(comma + 1);
    }
}

// A plain size is tried first and leaves the monitor list empty; a name, a corner or a comma sends
// the text on to the list parser. When neither fits, both fields keep what they had.
void readScreen(const std::string& text, Settings& s) {
    if (auto screen = parseScreen(text)) {
        s.headlessScreen = *screen;
    } else if (auto monitors = parseMonitors(text)) {
        s.headlessMonitors = std::move(*monitors);
    }
}

std::string absoluteOrEmpty(std::string value) {
    return !value.empty() && value[0] == '/' ? value : std::string();
}

// The login's home from the password database, for a start without HOME (env -i, some
// service managers); empty unless it is an absolute path to a directory.
std::string passwordHome() {
    // sysconf answers -1 when it has no size to suggest, hence the fallback. The strings of the
    // entry live in this buffer, so the home is copied out before it goes.
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry is no error to getpwuid_r: it returns 0 and leaves found null, so
    // both must be tested.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    std::string home = absoluteOrEmpty(found->pw_dir);
    struct stat st;
    if (home.empty() || ::stat(home.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    return home;
}

// A user directory: the variable when it is absolute, else `underHome` below HOME.
std::string userDirectory(Variable variable, const std::string& home, const char* underHome) {
    // underHome starts with its own slash: "/home/me" and "/.config" make "/home/me/.config".
    // Without a home the result stays empty rather than becoming a path at the root.
    std::string value = absoluteOrEmpty(env(variable));
    if (value.empty() && !home.empty()) value = home + underHome;
    return value;
}

// A colon-separated list; unset or empty, the default stands.
void readDirectoryList(Variable variable, std::vector<std::string>& dirs) {
    std::string value = env(variable);
    if (value.empty()) return;
    // The defaults go as soon as the variable holds any text; the list replaces them and is not
    // added to them.
    dirs.clear();
    std::string_view rest(value);
    while (!rest.empty()) {
        std::size_t colon = rest.find(':');
        if (std::string item = absoluteOrEmpty(std::string(rest.substr(0, colon))); !item.empty())
            dirs.push_back(std::move(item));
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
}

// An empty user directory is left out, so a search without a home goes through the system's
// directories alone.
std::vector<std::string> userThenSystem(const std::string& user,
                                        const std::vector<std::string>& system) {
    std::vector<std::string> out;
    if (!user.empty()) out.push_back(user);
    out.insert(out.end(), system.begin(), system.end());
    return out;
}

// Writes over the entries already in the map, so the defaults must be there before the call. A
// later item for the same letter wins.
void parseDrives(const std::string& list, std::map<char, std::string>& drives) {
    std::string_view rest(list);
    while (!rest.empty()) {
        std::size_t end = rest.find(';');
        std::string_view item = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        // The length test guards the two index reads; "C=/" is the shortest item that passes. An
        // unusable item is skipped and the rest of the list still counts, unlike the monitor list.
        if (item.size() < 3 || item[1] != '=' || item[2] != '/') continue;
        char letter = item[0];
        letter = asciiUpper(letter);
        if (letter < 'A' || letter > 'Z') continue;
        drives[letter] = std::string(item.substr(2));
    }
}

}  // namespace

XdgDirectories XdgDirectories::fromEnvironment() {
    XdgDirectories d;
    d.home = absoluteOrEmpty(env("HOME"));
    // Must come before the three user directories, whose defaults are built on the home.
    if (d.home.empty()) d.home = passwordHome();
    d.dataHome = userDirectory("XDG_DATA_HOME", d.home, "/.local/share");
    d.configHome = userDirectory("XDG_CONFIG_HOME", d.home, "/.config");
    d.cacheHome = userDirectory("XDG_CACHE_HOME", d.home, "/.cache");
    readDirectoryList("XDG_DATA_DIRS", d.dataDirs);
    readDirectoryList("XDG_CONFIG_DIRS", d.configDirs);
    return d;
}

std::vector<std::string> XdgDirectories::dataSearch() const {
    return userThenSystem(dataHome, dataDirs);
}

std::vector<std::string> XdgDirectories::configSearch() const {
    return userThenSystem(configHome, configDirs);
}

// The span points at a table of static duration, so it stays valid for the whole run.
std::span<const SettingDescription> settingDescriptions() {
    return kSettings;
}

Settings Settings::fromEnvironment() {
    Settings s;
    s.backend = env("WIN16_BACKEND");
    readScreen(env("WIN16_SCREEN"), s);
    s.monitor = env("WIN16_MONITOR");
    if (std::string scale = env("WIN16_SCALE"); !scale.empty()) {
        // Unset leaves scale at 0, which lets the display decide. "7" or "2x" leaves it at 0 as
        // well, but adds a line to mistakes.
        if (auto v = parseNumber(scale); v && *v >= 1 && *v <= 4) {
            s.scale = static_cast<int>(*v);
        } else {
            s.mistakes.push_back("WIN16_SCALE=" + scale +
                                 " is not a scale from 1 to 4; the display's own is used "
                                 "(Xft.dpi / 96, else 1)");
        }
    }
    s.xdg = XdgDirectories::fromEnvironment();
    s.windowsDirectory = absoluteOrEmpty(env("WIN16_WINDIR"));
    // Without a home there is none: the program runs on its defaults and writes nothing,
    // never in a folder that another user could have prepared for it.
    if (s.windowsDirectory.empty() && !s.xdg.configHome.empty())
        s.windowsDirectory = s.xdg.configHome + "/pellamor";
    // Both default drives are set before the user's list is read, so that "c=/srv" replaces the
    // home as C while "D=/mnt/data" leaves C and Z standing.
    if (!s.xdg.home.empty()) s.drives['C'] = s.xdg.home;
    s.drives['Z'] = "/";
    parseDrives(env("WIN16_DRIVES"), s.drives);
    // Zero is a limit like any other number here; only an unset or unreadable value leaves
    // allocLimit empty, which means no limit.
    if (auto v = parseNumber(env("WIN16_ALLOC_LIMIT"))) s.allocLimit = static_cast<std::size_t>(*v);
    // Outside 1 to 9999 the default of 500 stays: both "0" and "10000" are passed over.
    if (auto v = parseNumber(env("WIN16_DBLCLK_MS")); v && *v > 0 && *v < 10000) {
        s.doubleClickMillis = static_cast<int>(*v);
    }
    s.screenshotPath = env("WIN16_SCREENSHOT");
    s.exitCommand = env("WIN16_EXIT_COMMAND");
    s.headlessExitAccepted = env("WIN16_EXIT") == "accept";
    s.sessionId = env("XDG_SESSION_ID");
    s.runtimeDirectory = env("XDG_RUNTIME_DIR");
    s.iconTheme = env("WIN16_ICON_THEME");
    s.x11PublishPresents = env("WIN16_X11_PUBLISH_PRESENTS") == "1";
    return s;
}

// The result holds at least one monitor: without a list it is a single unnamed one with its corner
// at (0, 0), 640 by 480 unless a size was given.
std::vector<Monitor> Settings::headlessLayout() const {
    if (!headlessMonitors.empty()) return headlessMonitors;
    return {Monitor{"", Rect::fromSize(0, 0, headlessScreen.width, headlessScreen.height)}};
}

}  // namespace win16
