#include "core/settings.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace win16 {

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::optional<long long> parseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || v < 0) return std::nullopt;
    return v;
}

std::string defaultWindowsDirectory() {
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') {
        std::string home = env("HOME");
        config = (home.empty() ? std::string("/tmp") : home) + "/.config";
    }
    return config + "/pellamor";
}

void parseDrives(const std::string& spec, std::map<char, std::string>& drives) {
    std::string_view rest(spec);
    while (!rest.empty()) {
        std::size_t end = rest.find(';');
        std::string_view item = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (item.size() < 3 || item[1] != '=' || item[2] != '/') continue;
        char letter = item[0];
        if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
        if (letter < 'A' || letter > 'Z') continue;
        drives[letter] = std::string(item.substr(2));
    }
}

}  // namespace

Settings Settings::fromEnvironment() {
    Settings s;
    s.backend = env("WIN16_BACKEND");
    int w = 0, h = 0;
    std::string screen = env("WIN16_SCREEN");
    if (std::sscanf(screen.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 &&
        h <= 16384) {
        s.headlessScreen = {w, h};
    }
    s.windowsDirectory = env("WIN16_WINDIR");
    if (s.windowsDirectory.empty() || s.windowsDirectory[0] != '/') {
        s.windowsDirectory = defaultWindowsDirectory();
    }
    std::string home = env("HOME");
    s.drives['C'] = home.empty() || home[0] != '/' ? std::string("/tmp") : home;
    s.drives['Z'] = "/";
    parseDrives(env("WIN16_DRIVES"), s.drives);
    if (auto v = parseNumber(env("WIN16_ALLOC_LIMIT"))) s.allocLimit = static_cast<std::size_t>(*v);
    if (auto v = parseNumber(env("WIN16_DBLCLK_MS")); v && *v > 0 && *v < 10000) {
        s.doubleClickMillis = static_cast<int>(*v);
    }
    s.screenshotPath = env("WIN16_SCREENSHOT");
    s.exitCommand = env("WIN16_EXIT_COMMAND");
    s.headlessExitAccepted = env("WIN16_EXIT") == "accept";
    s.sessionId = env("XDG_SESSION_ID");
    s.iconTheme = env("WIN16_ICON_THEME");
    return s;
}

}  // namespace win16
