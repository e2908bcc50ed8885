/*
 * Sets environment variables, reads them back through Settings::fromEnvironment and compares the
 * fields, then passes such settings to createBackend. Each ScopedEnv holds its variable for one
 * scope, so it has to be alive when the settings are read, and the next row of a table starts
 * afresh. In the tables a null value stands for an unset variable, which is a different case from
 * an empty one.
 */
#include "core/settings.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backend/backend_choice.h"
#include "scoped_env.h"

namespace win16 {
namespace {

namespace fs = std::filesystem;
using test_support::ScopedEnv;

struct ScreenCase {
    const char* value;
    Size expected;
};

TEST(Settings, ScreenSizeIsTakenOnlyWhenItIsPlainWidthByHeight) {
    // The size used when the variable is unset or refused. It differs from every accepted row, so
    // a refusal can't pass for a parsed value.
    const Size fallback{640, 480};
    const ScreenCase cases[] = {
        {"800x600", {800, 600}},     {"1x16384", {1, 16384}},
        {nullptr, fallback},         {"", fallback},
        {"800x", fallback},          {"x600", fallback},
        {"0x600", fallback},         {"16385x10", fallback},
        {"99999999999x1", fallback}, {"800x600junk", fallback},
        {"-5x10", fallback},         {"+800x600", fallback},
        {" 800x600", fallback},      {"800X600", fallback},
        {"800x600x2", fallback},
    };
    for (const ScreenCase& c : cases) {
        ScopedEnv screen("WIN16_SCREEN", c.value);
        EXPECT_EQ(Settings::fromEnvironment().headlessScreen, c.expected)
            << (c.value ? c.value : "(unset)");
    }
}

// Several monitors: "[NAME:]WxH[+X+Y]" separated by commas; one bad item spoils the list.
TEST(Settings, ScreenListsMonitorsWithNamesAndCorners) {
    // An empty expected list means that headlessMonitors stays empty. A list without corners puts
    // its first monitor at 0, 0, and a corner plus a size gives the far edges: 1024x768+800+16
    // ends at 1824, 784.
    struct Case {
        const char* value;
        std::vector<Monitor> expected;
    } cases[] = {
        {"800x600+0+0,1024x768+800+0", {{"", {0, 0, 800, 600}}, {"", {800, 0, 1824, 768}}}},
        {"DP-1:800x600,HDMI-1:1024x768+800+16",
         {{"DP-1", {0, 0, 800, 600}}, {"HDMI-1", {800, 16, 1824, 784}}}},
        {"LEFT:640x480", {{"LEFT", {0, 0, 640, 480}}}},
        {"800x600", {}},  // the plain size, kept as headlessScreen
        {"800x600+0", {}},
        {"800x600+0+0,", {}},
        {"800x600,0x600+800+0", {}},
        {":800x600", {}},
        {"800x600-5+0", {}},
        {"800x600+16385+0", {}},
    };
    for (const Case& c : cases) {
        ScopedEnv screen("WIN16_SCREEN", c.value);
        Settings s = Settings::fromEnvironment();
        EXPECT_EQ(s.headlessMonitors, c.expected) << c.value;
        // The layout is never empty: with no monitor list it still holds one monitor.
        EXPECT_EQ(s.headlessLayout().size(), c.expected.empty() ? 1u : c.expected.size());
    }
}

TEST(Settings, ScaleIsOneToFourAndTheMonitorIsTakenAsWritten) {
    // 0 stands for "not set", which leaves the choice to the display, so refused values and an
    // explicit "0" both end there.
    const std::pair<const char*, int> cases[] = {
        {"1", 1}, {"2", 2},   {"4", 4},  {"0", 0},  {"5", 0},
        {"7", 0}, {"abc", 0}, {"2x", 0}, {"-2", 0}, {"", 0},
    };
    for (const auto& [value, expected] : cases) {
        ScopedEnv scale("WIN16_SCALE", value);
        // The mistakes are gathered during the same read as the scale. An empty value counts as
        // unset and adds none, but "0" is told although it gives the same scale as no setting.
        Settings s = Settings::fromEnvironment();
        EXPECT_EQ(s.scale, expected) << value;
        // A value that cannot be used is told, with what is used instead.
        const std::vector<std::string> told =
            expected || !*value ? std::vector<std::string>{}
                                : std::vector<std::string>{std::string("WIN16_SCALE=") + value +
                                                           " is not a scale from 1 to 4; the "
                                                           "display's own is used (Xft.dpi / 96, "
                                                           "else 1)"};
        EXPECT_EQ(s.mistakes, told) << value;
    }
    ScopedEnv monitor("WIN16_MONITOR", "HDMI-1");
    EXPECT_EQ(Settings::fromEnvironment().monitor, "HDMI-1");
}

TEST(Settings, DoubleClickTimeKeepsItsDefaultUnlessUsable) {
    // The usable range is 1 to 9999 milliseconds; a value outside it falls back to 500 and is not
    // clamped, so "10000" gives 500 and not 9999.
    const std::pair<const char*, int> cases[] = {
        {"250", 250}, {"9999", 9999}, {"0", 500}, {"10000", 500}, {"abc", 500}, {"-3", 500},
    };
    for (const auto& [value, expected] : cases) {
        ScopedEnv ms("WIN16_DBLCLK_MS", value);
        EXPECT_EQ(Settings::fromEnvironment().doubleClickMillis, expected) << value;
    }
}

TEST(Settings, PresentsArePublishedOnlyForOne) {
    const std::pair<const char*, bool> cases[] = {
        {"1", true}, {"0", false}, {"yes", false}, {"", false}, {nullptr, false},
    };
    for (const auto& [value, expected] : cases) {
        ScopedEnv publish("WIN16_X11_PUBLISH_PRESENTS", value);
        EXPECT_EQ(Settings::fromEnvironment().x11PublishPresents, expected)
            << (value ? value : "unset");
    }
}

// The desktop's base directories: each absolute value as given, else its default; a relative
// or empty item of a list left out. nullptr: unset.
// Without an absolute HOME the home is the login's in the password database (a process
// started with env -i); `pw` is that home, empty when the database has none.
TEST(Settings, BaseDirectoriesFollowTheDesktopsRules) {
    using Dirs = std::vector<std::string>;
    const Dirs systemData{"/usr/local/share", "/usr/share"}, systemConfig{"/etc/xdg"};
    // getpwuid returns null when the user has no entry. A home that is not an existing directory
    // is treated the same way, as no home at all.
    const passwd* entry = ::getpwuid(::getuid());
    const std::string pw = entry && entry->pw_dir && fs::is_directory(entry->pw_dir)
                               ? std::string(entry->pw_dir)
                               : std::string();
    // Without a home the derived directories must be empty too; plain joining would give
    // "/.local/share" at the root of the file system.
    auto under = [&](const char* sub) { return pw.empty() ? pw : pw + sub; };
    struct Case {
        const char* name;
        const char *home, *dataHome, *dataDirs, *configHome, *configDirs;
        XdgDirectories expected;
    } cases[] = {
        {"all unset",
         "/home/me",
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         {"/home/me", "/home/me/.local/share", systemData, "/home/me/.config", systemConfig}},
        {"all empty",
         "/home/me",
         "",
         "",
         "",
         "",
         {"/home/me", "/home/me/.local/share", systemData, "/home/me/.config", systemConfig}},
        {"all set",
         "/home/me",
         "/d",
         "/sd1:/sd2",
         "/c",
         "/sc",
         {"/home/me", "/d", {"/sd1", "/sd2"}, "/c", {"/sc"}}},
        {"relative values",
         "/home/me",
         "d",
         "sd:/sd2:./x",
         "c",
         "sc",
         {"/home/me", "/home/me/.local/share", {"/sd2"}, "/home/me/.config", {}}},
        {"empty items and trailing colons",
         "/home/me",
         nullptr,
         "::/a::/b:",
         nullptr,
         "/x:",
         {"/home/me", "/home/me/.local/share", {"/a", "/b"}, "/home/me/.config", {"/x"}}},
        {"only colons",
         "/home/me",
         nullptr,
         ":",
         nullptr,
         "::",
         {"/home/me", "/home/me/.local/share", {}, "/home/me/.config", {}}},
        {"no home",
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         {pw, under("/.local/share"), systemData, under("/.config"), systemConfig}},
        {"relative home",
         "me",
         nullptr,
         nullptr,
         "/c",
         nullptr,
         {pw, under("/.local/share"), systemData, "/c", systemConfig}},
        {"no home, user dirs set",
         "",
         "/d",
         nullptr,
         "/c",
         nullptr,
         {pw, "/d", systemData, "/c", systemConfig}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // WIN16_WINDIR is unset as well, since the last check expects the Windows directory to be
        // derived from the configuration directory.
        ScopedEnv home("HOME", c.home), dataHome("XDG_DATA_HOME", c.dataHome),
            dataDirs("XDG_DATA_DIRS", c.dataDirs), configHome("XDG_CONFIG_HOME", c.configHome),
            configDirs("XDG_CONFIG_DIRS", c.configDirs), windir("WIN16_WINDIR", nullptr);
        Settings s = Settings::fromEnvironment();
        const XdgDirectories& d = s.xdg;
        EXPECT_EQ(d.home, c.expected.home);
        EXPECT_EQ(d.dataHome, c.expected.dataHome);
        EXPECT_EQ(d.dataDirs, c.expected.dataDirs);
        EXPECT_EQ(d.configHome, c.expected.configHome);
        EXPECT_EQ(d.configDirs, c.expected.configDirs);
        // Drive C: is the home directory. The count comes first because operator[] on a map adds
        // an empty entry for a key that isn't there.
        EXPECT_EQ(s.drives.count('C') ? s.drives['C'] : "", c.expected.home);
        EXPECT_EQ(s.windowsDirectory,
                  c.expected.configHome.empty() ? "" : c.expected.configHome + "/pellamor");
    }
    // Built by hand to reach an empty configHome: the search lists put the user's directory before
    // the system's, and an empty one is left out instead of becoming an empty item.
    XdgDirectories d{"/h", "/h/data", {"/a", "/b"}, "", {"/etc/xdg"}};
    EXPECT_EQ(d.dataSearch(), (Dirs{"/h/data", "/a", "/b"}));
    EXPECT_EQ(d.configSearch(), (Dirs{"/etc/xdg"})) << "no user directory, only the system's";
}

// The backend follows WIN16_BACKEND, else it is X11; the invisible headless backend is never
// a fallback for a missing display.
TEST(Settings, TheBackendIsChosenByNameElseItIsX11) {
    ScopedEnv noBackend("WIN16_BACKEND", nullptr);
    // With DISPLAY unset or empty in the loop below, this leaves no display of either kind, as the
    // expected message says.
    ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    std::string error;
    // The cast gives both items one type; a braced list of a bare nullptr and a string literal has
    // no common type to deduce.
    for (const char* display : {static_cast<const char*>(nullptr), ""}) {
        ScopedEnv noDisplay("DISPLAY", display);
        error.clear();
        EXPECT_FALSE(createBackend(Settings::fromEnvironment(), error));
        EXPECT_EQ(error, "no X display (neither WAYLAND_DISPLAY nor DISPLAY is set)");
        // Declared after the first createBackend call, which needs the variable unset, and gone at
        // the end of the pass, so the second pass starts without it again.
        ScopedEnv headless("WIN16_BACKEND", "headless");
        std::unique_ptr<Backend> b = createBackend(Settings::fromEnvironment(), error);
        ASSERT_TRUE(b) << error;
        EXPECT_EQ(b->name(), "headless");
    }
    {
        // Here a display is named but can't be reached. The error has to carry its name, and no
        // other backend may step in until one is asked for.
        ScopedEnv display("DISPLAY", ":98765");  // no server there
        error.clear();
        EXPECT_FALSE(createBackend(Settings::fromEnvironment(), error));
        EXPECT_NE(error.find(":98765"), std::string::npos) << error;
        ScopedEnv headless("WIN16_BACKEND", "headless");
        std::unique_ptr<Backend> b = createBackend(Settings::fromEnvironment(), error);
        ASSERT_TRUE(b) << error;
        EXPECT_EQ(b->name(), "headless");
    }
    // An unknown backend name is an error that repeats the name; it does not fall back to X11.
    ScopedEnv bogus("WIN16_BACKEND", "mir");
    error.clear();
    EXPECT_FALSE(createBackend(Settings::fromEnvironment(), error));
    EXPECT_NE(error.find("mir"), std::string::npos) << error;
}

}  // namespace
}  // namespace win16
