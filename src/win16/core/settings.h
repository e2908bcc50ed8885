// Platform settings, read once from WIN16_* environment variables and the desktop's own
// (HOME, XDG_*). The program itself reads no environment; only the platform does, here (the
// PATH, which the programs it starts inherit, is read at each search: paths/search_list.h).
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "geometry.h"
#include "monitor.h"

namespace win16 {

// The desktop's base directories, by the freedesktop rules: a variable unset, empty or
// relative gives way to its default, and a relative item of a list is left out, so every one
// is absolute. The home is HOME, else the login's home in the password database; without
// either there are no user directories, only the system's (what a Settings made by hand holds).
struct XdgDirectories {
    // HOME, else the password database's home
    std::string home;
    // XDG_DATA_HOME, else ~/.local/share; XDG_DATA_DIRS
    std::string dataHome;
    std::vector<std::string> dataDirs{"/usr/local/share", "/usr/share"};
    // XDG_CONFIG_HOME, else ~/.config; XDG_CONFIG_DIRS
    std::string configHome;
    std::vector<std::string> configDirs{"/etc/xdg"};
    // XDG_CACHE_HOME, else ~/.cache
    std::string cacheHome;

    // The user's directory, then the system's, in the order a file is looked for.
    std::vector<std::string> dataSearch() const;
    std::vector<std::string> configSearch() const;

    static XdgDirectories fromEnvironment();
    friend bool operator==(const XdgDirectories&, const XdgDirectories&) = default;
};

struct Settings {
    std::string backend;                    // WIN16_BACKEND: "headless", "x11" or empty (auto)
    Size headlessScreen{640, 480};          // WIN16_SCREEN=WxH
    std::vector<Monitor> headlessMonitors;  // WIN16_SCREEN listing monitors; empty: one above
    std::string monitor;                    // WIN16_MONITOR: the primary, by name or index
    int scale = 0;                          // WIN16_SCALE 1..4; 0: from the display's dpi
    std::string windowsDirectory;           // WIN16_WINDIR (Unix path); empty: none
    std::map<char, std::string> drives;     // WIN16_DRIVES="C=/home/me;D=/mnt/data"
    std::optional<std::size_t> allocLimit;  // WIN16_ALLOC_LIMIT: larger farcalloc requests fail
    int doubleClickMillis = 500;            // WIN16_DBLCLK_MS
    int doubleClickDistance = 4;            // pixels each way
    std::string screenshotPath;             // WIN16_SCREENSHOT: headless writes a PNG when idle
    std::string exitCommand;                // WIN16_EXIT_COMMAND: ends the desktop session
    bool headlessExitAccepted = false;      // WIN16_EXIT=accept|refuse, headless without a command
    std::string sessionId;                  // XDG_SESSION_ID: the default exit uses loginctl
    std::string runtimeDirectory;           // XDG_RUNTIME_DIR: the second-copy lock's first place
    std::string iconTheme;                  // WIN16_ICON_THEME: the desktop's icon theme
    bool x11PublishPresents = false;        // WIN16_X11_PUBLISH_PRESENTS=1: a test hook
    XdgDirectories xdg;                     // HOME, XDG_DATA_*, XDG_CONFIG_*
    // The values that could not be used, each said as what was given and what is used
    // instead, for the user's standard error ("WIN16_SCALE=7 is not ...").
    std::vector<std::string> mistakes;

    // Reads the environment; unreadable values keep their defaults.
    static Settings fromEnvironment();
    // The headless display's monitors: headlessMonitors, else one of headlessScreen at 0,0.
    std::vector<Monitor> headlessLayout() const;
};

// One WIN16_* variable as --help and the manual describe it.
struct SettingDescription {
    const char* name;
    const char* meaning;
    const char* defaultValue;
};

// Every variable the platform reads, in the order --help lists them. A WIN16_* name that
// Settings::fromEnvironment reads without a row here does not compile.
std::span<const SettingDescription> settingDescriptions();

}  // namespace win16
