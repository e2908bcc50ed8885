// The desktop's icon sources: the icon-theme look-up in a theme tree made by each test
// (temporary XDG base directories, PNG icons written with libpng), native programs, PNG and
// XPM files.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "icon_test_platform.h"
#include "icon_theme.h"
#include "image_fixtures.h"
#include "paths/paths.h"
#include "resource/icons.h"
#include "resource/rsvg_library.h"
#include "resource/svg_renderer.h"
#include "scoped_env.h"
#include "shell/icon_theme_lookup.h"
#include "shell/program_entries.h"
#include "shell/program_file.h"
#include "shell/shell_service.h"
#include "temp_dir.h"
#include "whole_file.h"
#include "xpm_decoder.h"

namespace win16 {
namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;

// Passed as the index, this asks ExtractIcon for the number of icons instead of a handle.
constexpr UINT kCount = 0xFFFF;
// Fixture pixels carry alpha in the top byte; the colours read back from an icon have none, so
// expected values leave this out.
constexpr std::uint32_t kOpaque = 0xFF000000;

Bytes solidPng(int side, std::uint32_t rgb) {
    return fixtures::pngFile(side, side, [rgb](int, int) { return kOpaque | rgb; });
}

// Left half one colour, right half another: shows where a scaled picture came from.
Bytes halvesPng(int side, std::uint32_t left, std::uint32_t right) {
    // The split is at side / 2: for 24 pixels, columns 0 to 11 are left and 12 to 23 right.
    return fixtures::pngFile(side, side,
                             [=](int x, int) { return kOpaque | (x < side / 2 ? left : right); });
}

// Gives each test its own home, system data and program folders below one temporary root, so the
// icons and entries of the machine that runs the tests do not count.
class LinuxIconsTest : public HeadlessPlatformTest {
  protected:
    void SetUp() override {
        // Set before the base class's SetUp, so that a platform made there takes its folders from
        // the test's tree and not from the real desktop.
        env_.set("HOME", (root_ / "home").string());
        env_.set("XDG_DATA_HOME", (root_ / "home/.local/share").string());
        env_.set("XDG_CONFIG_HOME", (root_ / "home/.config").string());
        env_.set("XDG_DATA_DIRS", (root_ / "usr/share").string());
        HeadlessPlatformTest::SetUp();
    }

    fs::path write(const fs::path& relative, const Bytes& bytes,
                   fs::perms perms = fs::perms(0644)) {
        fs::path path = dir_.write(relative, bytes);
        // Set explicitly, so the umask cannot change the mode; execute bits decide what counts as
        // a program.
        fs::permissions(path, perms);
        return path;
    }
    fs::path writeText(const fs::path& relative, const std::string& text,
                       fs::perms perms = fs::perms(0644)) {
        return write(relative, Bytes(text.begin(), text.end()), perms);
    }
    // A theme below the system data directory: an index of fixed-size directories.
    void theme(const std::string& name, const std::string& inherits,
               const std::vector<int>& sizes) {
        std::string index = "[Icon Theme]\nName=" + name + "\n";
        if (!inherits.empty()) index += "Inherits=" + inherits + "\n";
        index += "Directories=";
        // Sizes 16 and 32 give "Directories=16x16/apps,32x32/apps,". The order given here is the
        // order in the index, and the comma at the end adds an empty name that has to be harmless.
        for (int s : sizes) index += std::to_string(s) + "x" + std::to_string(s) + "/apps,";
        index += "\n";
        for (int s : sizes) {
            index += "\n[" + std::to_string(s) + "x" + std::to_string(s) +
                     "/apps]\nType=Fixed\nSize=" + std::to_string(s) + "\n";
        }
        writeText("usr/share/icons/" + name + "/index.theme", index);
    }
    // Writes the file only. A look-up finds it if the theme's index lists this size, which is how
    // the tests hide icons from it.
    void icon(const std::string& themeName, int size, const std::string& name, const Bytes& png) {
        write("usr/share/icons/" + themeName + "/" + std::to_string(size) + "x" +
                  std::to_string(size) + "/apps/" + name + ".png",
              png);
    }

    std::string dos(const fs::path& path) {
        auto name = platform_->paths().toDos(path.string());
        EXPECT_TRUE(name.has_value());
        return name.value_or("");
    }
    // The answer, with the SVG drawings that it started done.
    std::uintptr_t extract(const fs::path& path, UINT index) {
        // The result is 0 for no such icon, 1 for a file that holds no icons, a count for kCount,
        // and otherwise a handle.
        auto result = reinterpret_cast<std::uintptr_t>(
            ExtractIcon(programInstance(), dos(path).c_str(), index));
        // ExtractIcon hands out the handle of an SVG icon before its picture is drawn. Finishing
        // here lets the callers read final pixels.
        platform_->shell().icons().finishDrawings();
        return result;
    }
    const IconImage* image(std::uintptr_t handle) {
        return platform_->icons().icon(static_cast<HandleValue>(handle));
    }
    // The colour at (x, y) of the 32 x 32 icon that ExtractIcon gives for index 0.
    std::optional<Pixel> pixelOf(const fs::path& path, int x, int y) {
        const IconImage* icon = image(extract(path, 0));
        // An empty answer equals no colour, so a missing icon or a wrong size fails the caller's
        // comparison instead of crashing it.
        if (!icon || icon->color.width() != 32 || icon->color.height() != 32) return std::nullopt;
        return icon->color.at(x, y);
    }
    // The literal is split because "\x7fE" would be read as one longer hex escape, E being a hex
    // digit. The bytes after the ELF mark say 64-bit, little-endian, version 1.
    fs::path program(const std::string& name, const std::string& head =
                                                  "\x7f"
                                                  "ELF\2\1\1") {
        // The zero bytes pad the file beyond its mark; the name alone then links it to a theme
        // icon or a desktop entry.
        return writeText("usr/bin/" + name, head + std::string(64, '\0'), fs::perms(0755));
    }
    // An empty name leaves the choice of theme to the desktop's own settings.
    IconThemeSearch search(const std::string& themeName) {
        return IconThemeSearch::fromDesktop(platform_->settings().xdg, themeName);
    }

    // root_ is initialised from dir_, so dir_ has to come first; env_, declared last, is destroyed
    // before the folder goes.
    test_support::TempDir dir_{"linux-icons"};
    const fs::path root_ = dir_.path();
    test_support::ScopedEnv env_;
};

TEST_F(LinuxIconsTest, ThemeLookUpPrefers32PixelsThenTheNearestSize) {
    struct Case {
        const char* name;
        std::vector<int> sizes;
        // Distances from 32: for "nearer-below" 22 is 10 away and 64 is 32 away; for
        // "nearer-above" 16 is 16 away and 40 is 8 away; for the tie 16 and 48 are both 16 away
        // and the larger wins, since shrinking loses less than enlarging.
        int found;
    } cases[] = {
        {"exact", {16, 32, 48}, 32},    {"nearer-below", {22, 64}, 22},
        {"nearer-above", {16, 40}, 40}, {"tie-takes-larger", {16, 48}, 48},
        {"only-one", {256}, 256},
    };
    // The index lists more sizes than any one icon has, so the search must pass over directories
    // that lack the file.
    theme("hicolor", "", {16, 22, 32, 40, 48, 64, 256});
    for (const Case& c : cases) {
        for (int s : c.sizes) icon("hicolor", s, c.name, solidPng(4, 0x000000));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto found = findThemeIcon(search(""), c.name, 32);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->nominalSize, c.found);
        EXPECT_NE(found->path.find(std::to_string(c.found) + "x"), std::string::npos);
    }
    EXPECT_FALSE(findThemeIcon(search(""), "absent", 32));
}

TEST_F(LinuxIconsTest, UserThemeFirstThenWhatItInheritsThenHicolor) {
    theme("hicolor", "", {32, 48});
    theme("Mine", "Base", {48});
    theme("Base", "Mine", {16});  // a loop back to Mine ends the chain
    icon("Mine", 48, "in-mine", solidPng(4, 0));
    // An exact 32 in hicolor still loses to the 48 in Mine: the order of themes counts before the
    // size. "in-base" repeats this one step down the chain.
    icon("hicolor", 32, "in-mine", solidPng(4, 0));
    icon("Base", 16, "in-base", solidPng(4, 0));
    icon("hicolor", 32, "in-base", solidPng(4, 0));
    icon("hicolor", 48, "in-hicolor", solidPng(4, 0));
    // A loose file in no theme, found only after the themes have failed.
    write("usr/share/pixmaps/bare.png", solidPng(4, 0));
    struct Case {
        const char* name;
        const char* pathPart;
    } cases[] = {
        {"in-mine", "/Mine/48x48/"},
        {"in-base", "/Base/16x16/"},
        {"in-hicolor", "/hicolor/48x48/"},
        {"bare", "/pixmaps/bare.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built by hand with the system folders alone, so the result depends on the inheritance
        // chain and not on desktop settings.
        auto found = findThemeIcon(IconThemeSearch{"Mine",
                                                   {(root_ / "usr/share/icons").string(),
                                                    (root_ / "usr/share/pixmaps").string()}},
                                   c.name, 32);
        ASSERT_TRUE(found);
        EXPECT_NE(found->path.find(c.pathPart), std::string::npos) << found->path;
    }
    auto withoutTheme = findThemeIcon(search("NoSuchTheme"), "in-mine", 32);
    ASSERT_TRUE(withoutTheme) << "an unknown theme falls back to hicolor";
    EXPECT_NE(withoutTheme->path.find("/hicolor/32x32/"), std::string::npos);
}

// Indexes are kept between look-ups; one that changed on disk is read again.
TEST_F(LinuxIconsTest, AThemeIndexChangedOnDiskIsReadAgain) {
    // Both sizes exist throughout, so the index alone decides which one can be found.
    icon("hicolor", 16, "app", solidPng(4, 0));
    icon("hicolor", 48, "app", solidPng(4, 0));
    theme("hicolor", "", {48});
    auto found = findThemeIcon(search(""), "app", 32);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->nominalSize, 48);

    // Now 48 is no longer listed although its file is still there. Of the listed sizes only 16
    // holds the icon, so a stale index would show as 48.
    theme("hicolor", "", {16, 22});  // rewritten, longer
    found = findThemeIcon(search(""), "app", 32);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->nominalSize, 16);

    // Replaced by another file of the same length, as a package update does.
    fs::path index = root_ / "usr/share/icons/hicolor/index.theme";
    // Moving the old file away instead of deleting it keeps its inode in use, so the new index is
    // certainly a different file. "48, 22" is as long as "16, 22", so the size cannot give the
    // change away.
    fs::rename(index, root_ / "old.theme");
    theme("hicolor", "", {48, 22});
    ASSERT_EQ(fs::file_size(index), fs::file_size(root_ / "old.theme"));
    found = findThemeIcon(search(""), "app", 32);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->nominalSize, 48);

    // The icon files remain, but a kept copy of the index must not outlive the file it came from.
    fs::remove(index);
    found = findThemeIcon(search(""), "app", 32);
    EXPECT_FALSE(found) << "without its index hicolor has no directories";
}

TEST_F(LinuxIconsTest, UserDirectoriesComeBeforeTheSystemsAndThemeComesFromTheDesktop) {
    theme("hicolor", "", {32});
    theme("Desk", "", {32});
    icon("hicolor", 32, "app", solidPng(4, 0));
    icon("Desk", 32, "app", solidPng(4, 0));
    // The user's tree has no index.theme. The index below the system folder serves both trees, and
    // the user's file is tried first.
    write("home/.local/share/icons/hicolor/32x32/apps/app.png", solidPng(4, 0));

    auto found = findThemeIcon(search(""), "app", 32);
    ASSERT_TRUE(found);
    EXPECT_NE(found->path.find("/home/.local/share/icons/hicolor/"), std::string::npos);

    // The first key is a decoy that names the widget theme, and the second has spaces around its
    // equals sign, which must not become part of the name.
    writeText("home/.config/gtk-3.0/settings.ini",
              "[Settings]\ngtk-theme-name=Other\ngtk-icon-theme-name = Desk\n");
    EXPECT_EQ(search("").theme, "Desk");
    EXPECT_EQ(search("Chosen").theme, "Chosen") << "the platform setting wins";
    found = findThemeIcon(search(""), "app", 32);
    ASSERT_TRUE(found);
    EXPECT_NE(found->path.find("/icons/Desk/32x32/"), std::string::npos);
}

TEST_F(LinuxIconsTest, ThemeIndexDirectoriesAndLimits) {
    // Seven directories are listed and three survive: "double" is for another scale, "../up"
    // leaves the theme, "missing" has no group and "nosize" has no Size. The spaces around the
    // inherited names are trimmed.
    auto index = parseThemeIndex(
        "# comment\n[Icon Theme]\nInherits = a, b ,c\n"
        "Directories=fixed,scalable,thresh,double,../up,missing,nosize\n"
        "[fixed]\nSize=32\nType=Fixed\n"
        "[scalable]\nSize=48\nType=Scalable\nMinSize=8\nMaxSize=512\n"
        "[thresh]\nSize=30\nThreshold=3\n"
        "[double]\nSize=16\nScale=2\n"
        "[../up]\nSize=32\n"
        "[nosize]\nType=Fixed\n");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->inherits, (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_EQ(index->directories.size(), 3u) << "other scales, escapes and bad sizes are left out";
    const ThemeDirectory &fixed = index->directories[0], &scalable = index->directories[1],
                         &thresh = index->directories[2];
    EXPECT_TRUE(fixed.matches(32));
    EXPECT_FALSE(fixed.matches(31));
    // A fixed directory matches its own size only; its distance is the plain difference, 32 - 24 =
    // 8.
    EXPECT_EQ(fixed.distance(24), 8);
    EXPECT_TRUE(scalable.matches(32));
    // Measured from the nearer end of the range: 600 - 512 = 88. Anything from 8 to 512 matches.
    EXPECT_EQ(scalable.distance(600), 88);
    // Without a Type the directory counts as Threshold, so size 30 with threshold 3 covers 27 to
    // 33.
    EXPECT_TRUE(thresh.matches(33));
    EXPECT_FALSE(thresh.matches(34));
    // From the lower edge of that range: 27 - 22 = 5.
    EXPECT_EQ(thresh.distance(22), 5);

    EXPECT_FALSE(parseThemeIndex("[Other]\nSize=3\n")) << "no [Icon Theme]";
    // A line beyond the limit makes the whole index invalid; it is not cut short and used.
    EXPECT_FALSE(parseThemeIndex("[Icon Theme]\nName=" + std::string(kMaxThemeLine, 'x')));
    // A name that holds a path is refused before it can reach a file outside the theme folders.
    EXPECT_FALSE(findThemeIcon(search(""), "../etc/passwd", 32));
    EXPECT_FALSE(findThemeIcon(search(""), "", 32));
}

TEST_F(LinuxIconsTest, NativeProgramsTakeTheThemeIconOfTheirName) {
    theme("hicolor", "", {16, 24, 32, 48});
    // One colour for each size, so the pixel read back tells which file was chosen.
    icon("hicolor", 16, "editor", solidPng(16, 0xFF0000));
    icon("hicolor", 32, "editor", solidPng(32, 0x00FF00));
    icon("hicolor", 48, "editor", solidPng(48, 0x0000FF));
    icon("hicolor", 24, "viewer", halvesPng(24, 0x112233, 0x445566));
    icon("hicolor", 32, "script", solidPng(32, 0x808080));
    icon("hicolor", 32, "plain", solidPng(32, 0x808080));

    fs::path editor = program("editor");
    EXPECT_EQ(extract(editor, kCount), 1u);
    EXPECT_EQ(pixelOf(editor, 5, 5), 0x00FF00u) << "the 32-pixel icon";
    // 0 and not 1: the file is a program with an icon, it just has no second one.
    EXPECT_EQ(extract(editor, 1), 0u);

    fs::path viewer = program("viewer");
    // Column 2 of 32 comes from source column 2 x 24 / 32 = 1, on the left; column 29 comes from
    // 21, on the right.
    EXPECT_EQ(pixelOf(viewer, 2, 30), 0x112233u) << "scaled up from 24 pixels";
    EXPECT_EQ(pixelOf(viewer, 29, 30), 0x445566u);

    // A file that starts with "#!" is a native program as much as an ELF file is.
    EXPECT_EQ(pixelOf(program("script", "#!/bin/sh\n"), 0, 0), 0x808080u);

    // The theme does have an icon called "plain", so the missing execute bit alone keeps it from
    // being used.
    fs::path notExecutable = writeText("usr/bin/plain",
                                       "\x7f"
                                       "ELF",
                                       fs::perms(0644));
    // The opposite case: it may be run, but the theme has nothing under its name.
    fs::path noIcon = program("unknown-tool");
    for (const fs::path& p : {notExecutable, noIcon}) {
        SCOPED_TRACE(p.string());
        EXPECT_EQ(extract(p, kCount), 0u) << "counted, it has no icons";
        EXPECT_EQ(extract(p, 0), 1u) << "so the caller shows its fallback icon";
    }
}

// What `check` returns when the owner of `file` runs it, in a child process. Root may run
// whatever has an execute bit, so under root the file is given to another user first.
int ownersAnswer(const fs::path& file, const std::function<int()>& check) {
    constexpr uid_t kNobody = 65534;
    const bool root = ::getuid() == 0;
    if (root && ::chown(file.c_str(), kNobody, kNobody) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        // The groups go first and the user last, because after setuid the process would no longer
        // have the right to change the others.
        if (root &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(255);
        ::_exit(check());
    }
    int status = 0;
    // A child that was killed or never started gives -1, which no expected count or kind equals.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A program is one when its owner may run it: the same rule for its icon as for
// FindExecutable, so execute bits for the group and others only make neither a program of it.
TEST_F(LinuxIconsTest, AProgramIsOneWhenItsOwnerMayRunIt) {
    theme("hicolor", "", {32});
    icon("hicolor", 32, "mine", solidPng(32, 0x00FF00));
    icon("hicolor", 32, "theirs", solidPng(32, 0x00FF00));
    // The other user needs to pass through this folder to reach the program and the icons, and a
    // temporary folder may be closed to others.
    fs::permissions(root_, fs::perms(0755));  // open to the owner the files get under root
    struct Case {
        const char* name;
        // 0655 gives execute to the group and to others but not to the owner, so a check that
        // accepts any execute bit would get "theirs" wrong.
        fs::perms perms;
        UINT icons;
        ProgramKind kind;
    } cases[] = {
        {"mine", fs::perms(0755), 1, ProgramKind::Native},
        {"theirs", fs::perms(0655), 0, ProgramKind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = program(c.name);
        // program() has just written the file as 0755; this narrows it to the case's mode.
        fs::permissions(file, c.perms);
        EXPECT_EQ(ownersAnswer(file, [&] { return static_cast<int>(extract(file, kCount)); }),
                  static_cast<int>(c.icons));
        EXPECT_EQ(
            ownersAnswer(file, [&] { return static_cast<int>(programKindOf(file.string())); }),
            static_cast<int>(c.kind));
    }
}

TEST_F(LinuxIconsTest, ALargeProgramIsNotReadWhole) {
    theme("hicolor", "", {32});
    icon("hicolor", 32, "big", solidPng(32, 0x00FF00));
    fs::path big = program("big");
    // Growing the file keeps its ELF head and makes it 100 MiB long, the rest reading as zeros.
    fs::resize_file(big, 100u << 20);  // sparse: costs no disk
    EXPECT_EQ(pixelOf(big, 5, 5), 0x00FF00u);
}

TEST_F(LinuxIconsTest, PngFilesHoldOneIcon) {
    // The eight columns on the left are fully transparent, the others one solid colour, so colour
    // and mask can be checked apart.
    fs::path small = write("pics/small.png", fixtures::pngFile(32, 32, [](int x, int) {
                               return x < 8 ? 0x00000000u : kOpaque | 0x336699;
                           }));
    EXPECT_EQ(extract(small, kCount), 1u);
    const IconImage* icon = image(extract(small, 0));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->color.at(20, 3), 0x336699u);
    // The mask holds one entry per pixel, row by row: row 3, column 20 is 3 x 32 + 20. 0 draws the
    // pixel and 1 leaves the screen showing.
    EXPECT_EQ(icon->mask[3 * 32 + 20], 0);
    EXPECT_EQ(icon->mask[3 * 32 + 2], 1) << "transparent pixels show the screen";
    EXPECT_EQ(extract(small, 1), 0u);

    EXPECT_EQ(pixelOf(write("pics/big.png", halvesPng(64, 0xAA0000, 0x00AA00)), 60, 1), 0x00AA00u);

    Bytes cut = solidPng(32, 0x123456);
    // The closing IEND chunk takes 12 bytes, so losing 20 also damages the chunk before it.
    cut.resize(cut.size() - 20);
    Bytes badSignature = solidPng(32, 0x123456);
    // Breaks the signature itself, so the file is no PNG at all and answers 1. The other cases
    // keep the signature, count as damaged or refused pictures, and answer 0.
    badSignature[1] = 'X';
    // The first 33 bytes of it are the 8-byte signature and the 25-byte IHDR chunk: a valid header
    // with no picture behind it.
    Bytes eight = solidPng(8, 0);
    struct Case {
        const char* name;
        Bytes bytes;
        std::uintptr_t first;  // 0: no such icon, 1: no icon file
    } cases[] = {
        {"cut.png", cut, 0},
        {"huge.png", solidPng(257, 0), 0},
        {"header-only.png", Bytes(eight.begin(), eight.begin() + 33), 0},
        {"bad-signature.png", badSignature, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path p = write(fs::path("pics") / c.name, c.bytes);
        EXPECT_EQ(extract(p, kCount), 0u);
        EXPECT_EQ(extract(p, 0), c.first);
    }
}

TEST_F(LinuxIconsTest, DesktopEntriesShowTheIconTheirIconKeyNames) {
    theme("hicolor", "", {32});
    icon("hicolor", 32, "writer", solidPng(32, 0x00FF00));
    // Kept outside the theme and in another colour, so only the absolute path in the Icon key can
    // lead to it.
    fs::path own = write("pics/own.png", solidPng(16, 0x0000FF));
    auto entry = [&](const std::string& name, const std::string& body) {
        return writeText("entries/" + name, "[Desktop Entry]\n" + body);
    };
    // Answers of 0 and 1 differ in meaning: 0 is an application entry whose icon is absent, not
    // found or refused, 1 is a file that is no application entry at all, by its type, its group or
    // its extension. The extension is compared without regard to case, and ".png" on an icon name
    // is dropped.
    struct Case {
        const char* name;
        fs::path file;
        std::uintptr_t first;  // with a colour: the count; else 0 no such icon, 1 no icon file
        std::optional<Pixel> colour;
    } cases[] = {
        {"theme icon", entry("a.desktop", "Type=Application\nExec=writer\nIcon=writer\n"), 1,
         0x00FF00},
        {"with extension", entry("b.desktop", "Type=Application\nIcon=writer.png\n"), 1, 0x00FF00},
        {"absolute path", entry("c.desktop", "Type=Application\nIcon=" + own.string() + "\n"), 1,
         0x0000FF},
        {"icon not found", entry("d.desktop", "Type=Application\nIcon=nowhere\n"), 0, {}},
        {"no icon key", entry("e.desktop", "Type=Application\nExec=writer\n"), 0, {}},
        {"escaping name", entry("f.desktop", "Type=Application\nIcon=../../x\n"), 0, {}},
        {"a link", entry("g.desktop", "Type=Link\nIcon=writer\n"), 1, {}},
        {"no entry group", writeText("entries/h.desktop", "[Other]\nType=Application\n"), 1, {}},
        {"other extension", entry("i.txt", "Type=Application\nIcon=writer\n"), 1, {}},
        {"the ending in capitals", entry("Writer.DESKTOP", "Type=Application\nIcon=writer\n"), 1,
         0x00FF00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.colour) {
            EXPECT_EQ(extract(c.file, kCount), c.first);
            EXPECT_EQ(pixelOf(c.file, 7, 7), c.colour);
        } else {
            // The count is 0 for both kinds of failure; asking for icon 0 is what separates them.
            EXPECT_EQ(extract(c.file, kCount), 0u);
            EXPECT_EQ(extract(c.file, 0), c.first);
        }
    }
}

// An icon named as a FIFO or a device node (as an Icon= key or a slot's icon file may name
// /dev/tty) is no picture, and is never opened: opening one can block, take a terminal or
// move a tape. inotify tells of every open.
TEST_F(LinuxIconsTest, IconFilesThatAreNoRegularFilesAreNeverOpened) {
    std::vector<fs::path> nodes = {dir_.path() / "pics" / "fifo.png"};
    fs::create_directories(nodes[0].parent_path());
    ASSERT_EQ(::mkfifo(nodes[0].c_str(), 0644), 0);
    fs::path device = dir_.path() / "pics" / "tty.png";  // /dev/null's numbers: only root
    // Making a device node needs a privilege, so without it the test goes on with the FIFO alone.
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) nodes.push_back(device);
    // Non-blocking, so that the read at the end of each round fails at once when no event is
    // waiting.
    win16::UniqueFd watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    ASSERT_TRUE(watch);
    for (const fs::path& node : nodes) {
        SCOPED_TRACE(node.string());
        // Set before the look-ups, or an open during them would go unseen.
        ASSERT_GE(::inotify_add_watch(watch.get(), node.c_str(), IN_OPEN), 0);
        // The same node reached by the other way in, as the absolute path in an entry's Icon key.
        fs::path named =
            writeText("entries/" + node.filename().string() + ".desktop",
                      "[Desktop Entry]\nType=Application\nIcon=" + node.string() + "\n");
        EXPECT_EQ(extract(node, kCount), 0u);
        EXPECT_EQ(extract(named, kCount), 0u);
        EXPECT_EQ(extract(named, 0), 0u) << "no such icon";
        char events[4096];
        // A negative result means an empty queue. It is read once in each round, after the
        // look-ups both by file and by entry.
        EXPECT_LT(::read(watch.get(), events, sizeof events), 0) << "the node was opened";
    }
}

// The applications folders are read once for every program asked about in one burst of
// look-ups, not once per program: an entry written after that reading waits for the next.
TEST_F(LinuxIconsTest, TheEntriesAreReadOnceForAllTheProgramsAskedTogether) {
    fs::path one = program("one"), two = program("two");
    auto entry = [&](const std::string& name, const fs::path& exec, const std::string& more) {
        // The icon is named after the entry, which lets the checks tell from the icon which entry
        // answered.
        writeText("usr/share/applications/" + name + ".desktop",
                  "[Desktop Entry]\nType=Application\nExec=" + exec.string() + "\nIcon=" + name +
                      "\n" + more);
    };
    entry("one", one, "TryExec=" + one.string() + "\n");  // named twice, listed once
    entry("other", two, "");
    std::vector<std::string> folders = applicationFolders(platform_->settings().xdg);
    // The object keeps what it read; the naming() call below comes before two.desktop exists, and
    // its reading serves the later question too.
    ProgramEntries entries(folders);
    std::vector<NamingEntry> forOne = entries.naming(one.string());
    ASSERT_EQ(forOne.size(), 1u);
    EXPECT_EQ(forOne[0].entry.icon, "one");
    entry("two", two, "");
    ASSERT_EQ(entries.naming(two.string()).size(), 1u) << "read before two.desktop was there";
    // A new object reads the folders again and finds both entries, "other" before "two".
    std::vector<NamingEntry> later = ProgramEntries(folders).naming(two.string());
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[0].entry.icon, "other");
    EXPECT_EQ(later[1].entry.icon, "two");
    EXPECT_EQ(entriesNaming(two.string(), folders).size(), 2u);
}

TEST_F(LinuxIconsTest, NativeProgramsTakeTheIconOfTheEntryThatNamesThem) {
    theme("hicolor", "", {32});
    // The colours tell who answered: blue is the icon of the entry that should win, grey that of
    // an entry that must be ignored, and green and red belong to the programs' own names.
    for (const char* name : {"by-exec", "by-tryexec", "by-link"})
        icon("hicolor", 32, name, solidPng(32, 0x0000FF));
    icon("hicolor", 32, "hidden-icon", solidPng(32, 0x777777));
    icon("hicolor", 32, "theirs", solidPng(32, 0x777777));
    icon("hicolor", 32, "mail", solidPng(32, 0x00FF00));
    icon("hicolor", 32, "tool", solidPng(32, 0xFF0000));
    fs::path mail = program("mail");
    fs::path tool = program("tool");
    fs::path helper = program("helper");
    fs::path real = program("real");
    // The entry will name this link while the question is about its target, so the two have to be
    // recognised as one file.
    fs::create_symlink(real, root_ / "usr/bin/linked");
    // Entries may give a bare command name, which is looked up along PATH; here it leads to the
    // test's programs.
    env_.set("PATH", (root_ / "usr/bin").string());

    auto entry = [&](const std::string& name, const std::string& body) {
        writeText("usr/share/applications/" + name, "[Desktop Entry]\nType=Application\n" + body);
    };
    // Named to come before b-mail.desktop, so it would win if Hidden were not honoured.
    entry("a-hidden.desktop", "Exec=mail\nIcon=hidden-icon\nHidden=true\n");
    // The arguments after the command do not take part in the match.
    entry("b-mail.desktop", "Exec=mail --compose %u\nIcon=by-exec\n");
    // Exec runs a shell here, so TryExec is the only key whose value leads to the program.
    entry("c-helper.desktop",
          "Exec=sh -c helper\nTryExec=" + helper.string() + "\nIcon=by-tryexec\n");
    // The command is quoted, and the quotes must go before the name is looked up.
    entry("d-real.desktop", "Exec=\"linked\" %F\nIcon=by-link\n");
    entry("e-tool.desktop", "Exec=tool\nIcon=no-such-icon\n");
    // The command is the tool's path with one letter more, so comparing only the beginning would
    // match it wrongly.
    writeText("usr/share/applications/f-unrelated.desktop",
              "[Desktop Entry]\nType=Application\nExec=" + tool.string() + "x\nIcon=theirs\n");

    EXPECT_EQ(pixelOf(mail, 3, 3), 0x0000FFu) << "Exec, hidden entries skipped";
    EXPECT_EQ(pixelOf(helper, 3, 3), 0x0000FFu) << "TryExec";
    EXPECT_EQ(pixelOf(real, 3, 3), 0x0000FFu) << "through a link";
    EXPECT_EQ(pixelOf(tool, 3, 3), 0xFF0000u) << "the entry's icon is missing: its own name";
    // No entry and no theme icon: the answer is 1, as for a file without icons.
    EXPECT_EQ(extract(program("stranger"), 0), 1u);
}

constexpr const char* kGoodXpm =
    "/* XPM */\n"
    "static char * face[] = {\n"
    "/* columns rows colours chars-per-pixel */\n"
    "\"4 2 4 2\",\n"
    "\"   c None\",\n"
    "\"r. c #F00\",\n"
    "\"gg s green c #00FF00 m white\",\n"
    "\"bb c #00000000FFFF\",\n"
    "/* pixels */\n"
    "\"  r.ggbb\",\n"
    "\"bbggr.  \"};\n";

// Gives the decoders file contents as bytes; the terminating zero of a literal is not included.
Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST(XpmDecoder, ColoursTransparencyAndRows) {
    // The picture is 4 by 2 with 4 colours and 2 characters per pixel. Its third colour carries
    // symbolic and mono values next to the "c" value that counts, and its fourth has four hex
    // digits per channel.
    auto picture = decodeXpm(text(kGoodXpm), 256);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 4);
    EXPECT_EQ(picture->height, 2);
    // Row one, "  r.ggbb", reads as transparent, red, green, blue; row two is its mirror image.
    // Transparent is zero throughout, while the others have full alpha.
    EXPECT_EQ(picture->pixels,
              (std::vector<std::uint32_t>{0x00000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                          0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x00000000}));
    // A colour name may hold spaces and capitals, so the value has to be read to the end of the
    // string and not to the first blank.
    auto named = decodeXpm(text("/* XPM */\n\"1 1 1 1\",\"x c Light Grey\",\"x\""), 256);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->pixels[0], 0xFFD3D3D3u);
    // Grey levels are percentages: 50 gives 127.5, rounded up to 128, which is 0x80. Both
    // spellings of the word are accepted.
    for (auto [grey, rgb] :
         {std::pair{"gray0", 0x000000u}, {"grey50", 0x808080u}, {"gray100", 0xFFFFFFu}}) {
        std::string xpm = std::string("/* XPM */\n\"1 1 1 1\",\"x c ") + grey + "\",\"x\"";
        auto picture = decodeXpm(text(xpm), 256);
        ASSERT_TRUE(picture) << grey;
        EXPECT_EQ(picture->pixels[0], 0xFF000000 | rgb) << grey;
    }
}

TEST(XpmDecoder, RefusesBrokenPictures) {
    std::string good = kGoodXpm;
    // Changes one thing in the good picture, so each refusal has a single cause. A `from` text
    // that is not there makes replace() throw, so a stale case cannot pass unnoticed.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"no magic", replaced("/* XPM */", "/* PNG */")},
        {"row too short", replaced("\"  r.ggbb\"", "\"  r.gg\"")},
        {"row too long", replaced("\"  r.ggbb\"", "\"  r.ggbbbb\"")},
        {"unknown key in a row", replaced("\"  r.ggbb\"", "\"  r.ggzz\"")},
        {"a row missing", replaced("\"bbggr.  \"", "")},
        {"a colour missing", replaced("\"bb c #00000000FFFF\",", "")},
        {"more colours than lines", replaced("\"4 2 4 2\"", "\"4 2 4000 2\"")},
        {"unknown colour name", replaced("#F00", "mauvish")},
        {"bad hex", replaced("#F00", "#F0")},
        {"grey over 100", replaced("#F00", "gray101")},
        {"grey without a level", replaced("#F00", "gray-5")},
        {"only symbolic", replaced("c #F00", "s red")},
        {"five chars per pixel", replaced("\"4 2 4 2\"", "\"4 2 4 5\"")},
        {"too wide", replaced("\"4 2 4 2\"", "\"257 2 4 2\"")},
        {"zero height", replaced("\"4 2 4 2\"", "\"4 0 4 2\"")},
        {"negative width", replaced("\"4 2 4 2\"", "\"-4 2 4 2\"")},
        {"too many colours", replaced("\"4 2 4 2\"", "\"4 2 5000 2\"")},
        {"values not numbers", replaced("\"4 2 4 2\"", "\"4 two 4 2\"")},
        {"unterminated string", good.substr(0, good.find("r.ggbb"))},
        {"unterminated comment", replaced("/* pixels */", "/* pixels")},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit is 256 pixels, which the "too wide" case exceeds by one.
        EXPECT_FALSE(decodeXpm(text(c.text), 256));
    }
    // The same picture that decodes above, so nothing but the limit can refuse it.
    EXPECT_FALSE(decodeXpm(text(kGoodXpm), 3)) << "wider than the caller's limit";
}

TEST_F(LinuxIconsTest, XpmFilesAndXpmThemeIcons) {
    fs::path file = writeText("pics/face.xpm", kGoodXpm);
    EXPECT_EQ(extract(file, kCount), 1u);
    // An XPM picture is stretched over the whole icon: column 9 comes from source column 9 x 4 /
    // 32 = 1, the red one, in the first row.
    EXPECT_EQ(pixelOf(file, 9, 0), 0xFF0000u) << "scaled from 4 x 2";
    // The comment mark makes it an XPM file, but colours and rows are missing, so it answers 0 and
    // not 1.
    EXPECT_EQ(extract(writeText("pics/bad.xpm", "/* XPM */\n\"4 2 4 2\""), 0), 0u);

    theme("hicolor", "", {32});
    writeText("usr/share/icons/hicolor/32x32/apps/oldtool.xpm", kGoodXpm);
    // Column 20 comes from source column 2 and row 31 from the second row, where that pixel is red
    // as well.
    EXPECT_EQ(pixelOf(program("oldtool"), 20, 31), 0xFF0000u);
}

// 64 units square: the top quarter transparent, below it red on the left, blue on the right.
constexpr const char* kHalvesSvg =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- drawn for the test -->\n"
    "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"\n"
    "  \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n"
    "<rect x=\"0\" y=\"16\" width=\"32\" height=\"48\" fill=\"#ff0000\"/>\n"
    "<rect x=\"32\" y=\"16\" width=\"32\" height=\"48\" fill=\"#0000ff\"/>\n"
    "</svg>\n";

// Has a viewBox but no width or height of its own, so the size of the drawing is left to whoever
// renders it.
std::string solidSvg(const char* colour, int width = 16, int height = 16) {
    std::string w = std::to_string(width), h = std::to_string(height);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + w + " " + h + "\">" +
           "<rect width=\"" + w + "\" height=\"" + h + "\" fill=\"" + colour + "\"/></svg>";
}

TEST(SvgRenderer, RecognisesSvgDocumentsByTheirFirstElement) {
    // The first text starts with a byte-order mark, a declaration, a comment and a doctype, and
    // the reader has to step over them. The doctype with an entity has a ">" inside its brackets
    // that must not end it. The refused ones show that "svg" must be the full name of the first
    // element, not a beginning, a nested element or part of a comment.
    struct Case {
        std::string text;
        bool svg;
    } cases[] = {
        {kHalvesSvg, true},
        {solidSvg("red"), true},
        {"  \n<svg/>", true},
        {"<!DOCTYPE svg [ <!ENTITY a \"b\"> ]>\n<svg>", true},
        {"<svg>", true},
        {"<svgx>", false},
        {"<?xml version=\"1.0\"?><html><svg></svg></html>", false},
        {"<!-- <svg> in a comment -->", false},
        {"<?xml never closed <svg>", false},
        {"\x89PNG\r\n", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isSvg(text(c.text)), c.svg) << c.text;
}

// The drawing process gives the pixels that librsvg draws in the dock's own process, at the
// icon's size and twice it, for flat shapes, gradients and text (XTerm's icon).
TEST(SvgRenderer, TheDrawingProcessGivesTheSamePixelsAsLibrsvgInProcess) {
    // Loaded into the test's own process to draw the reference pictures; SvgRenderer below gets
    // the same bytes and sizes.
    RsvgLibrary library;
    std::string problem;
    ASSERT_TRUE(library.load(problem)) << problem;
    // At most 1 MiB is accepted. A missing file stops the test, so the case with text and
    // gradients cannot drop out silently.
    std::optional<std::string> xterm =
        readWholeFile("/usr/share/icons/hicolor/scalable/apps/xterm-color.svg", 1 << 20);
    ASSERT_TRUE(xterm) << "scripts/install-deps installs xterm";
    SvgRenderer renderer;
    for (const std::string& svg : {std::string(kHalvesSvg), solidSvg("#123456", 64, 32), *xterm}) {
        for (int side : {32, 64}) {
            std::optional<RgbaPicture> here = library.render(text(svg), side);
            std::optional<RgbaPicture> there = renderer.render(text(svg), side, "test.svg");
            ASSERT_TRUE(here && there) << side << svg.substr(0, 80);
            // The picture is square even for the 64 by 32 drawing, which is fitted into it.
            EXPECT_EQ(there->width, side);
            EXPECT_EQ(here->pixels, there->pixels) << side << svg.substr(0, 80);
        }
    }
}

TEST_F(LinuxIconsTest, SvgPicturesAreDrawnAtTheIconsOwnSize) {
    fs::path halves = writeText("pics/halves.svg", kHalvesSvg);
    EXPECT_EQ(extract(halves, kCount), 1u);
    const IconImage* icon = image(extract(halves, 0));
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->color.width(), 32);
    // The 64-unit drawing is halved: the coloured part starts at row 8 and the colours meet at
    // column 16. Row 20 is therefore red on the left, and row 3, checked below, is empty.
    EXPECT_EQ(icon->color.at(4, 20), 0xFF0000u);
    EXPECT_EQ(icon->color.at(28, 31), 0x0000FFu);
    EXPECT_EQ(icon->mask[20 * 32 + 4], 0);
    EXPECT_EQ(icon->mask[3 * 32 + 10], 1) << "transparent shows the screen";
    EXPECT_EQ(extract(halves, 1), 0u);

    // Twice as wide as high: fitted to the square, centred, the rows above and below empty.
    const IconImage* wide =
        image(extract(writeText("pics/wide.svg", solidSvg("#00ff00", 64, 32)), 0));
    ASSERT_NE(wide, nullptr);
    // 64 by 32 is drawn as 32 by 16 in rows 8 to 23, so row 16 is green while rows 2 and 29 stay
    // transparent.
    EXPECT_EQ(wide->color.at(16, 16), 0x00FF00u);
    EXPECT_EQ(wide->mask[16 * 32 + 16], 0);
    EXPECT_EQ(wide->mask[2 * 32 + 16], 1);
    EXPECT_EQ(wide->mask[29 * 32 + 16], 1);

    // A broken SVG document holds no icon when counted; asked for its icon, it gives one at
    // once that keeps the placeholder when the drawing fails. Text that is no SVG document
    // is no icon file.
    struct Case {
        const char* name;
        std::string text;
        bool svg;
    } cases[] = {
        {"cut.svg", std::string(kHalvesSvg).substr(0, 260), true},
        {"not-xml.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect</svg", true},
        {"html.svg", "<html><body>no picture</body></html>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path p = writeText(fs::path("pics") / c.name, c.text);
        EXPECT_EQ(extract(p, kCount), 0u);
        std::uintptr_t first = extract(p, 0);
        if (c.svg) {
            const IconImage* placeholder = image(first);
            ASSERT_NE(placeholder, nullptr);
            // The other document is broken too but is another file with one more space, so equal
            // pictures mean that both show the common placeholder and not a shared drawing.
            EXPECT_EQ(placeholder->color,
                      image(extract(writeText("pics/other-cut.svg", c.text + " "), 0))->color);
        } else {
            EXPECT_EQ(first, 1u);
        }
    }
}

// As fonts are: librsvg and what it brings are loaded only for the first SVG picture.
TEST_F(LinuxIconsTest, TheSvgRendererIsLoadedOnlyWhenAnSvgPictureIsDrawn) {
    theme("hicolor", "", {32});
    icon("hicolor", 32, "painter", solidPng(32, 0x00FF00));
    EXPECT_EQ(pixelOf(program("painter"), 3, 3), 0x00FF00u);
    EXPECT_EQ(pixelOf(write("pics/plain.png", solidPng(48, 0x0000FF)), 3, 3), 0x0000FFu);
    // Asked after a theme icon and a PNG file that needed scaling, since neither may start the
    // renderer.
    EXPECT_FALSE(platform_->svg().started());
    EXPECT_EQ(pixelOf(writeText("pics/first.svg", solidSvg("#ff0000")), 3, 3), 0xFF0000u);
    EXPECT_TRUE(platform_->svg().started());
}

// An icon's drawing process is spawned when the loop goes idle, after the pixels drawn until
// then have been presented, not while the program is still laying out its first window.
TEST_F(LinuxIconsTest, AnSvgIconsDrawingStartsWhenTheLoopGoesIdle) {
    fs::path red = writeText("pics/red.svg", solidSvg("#ff0000"));
    // Calls ExtractIcon directly, because extract() would finish the drawing at once and hide the
    // waiting state.
    auto handle =
        reinterpret_cast<std::uintptr_t>(ExtractIcon(programInstance(), dos(red).c_str(), 0));
    // Above 1, so a real handle is out before anything has been drawn.
    ASSERT_GT(handle, 1u);
    IconExtractor& icons = platform_->shell().icons();
    EXPECT_FALSE(platform_->svg().started()) << "nothing spawned before the loop is idle";
    EXPECT_EQ(icons.drawingsUnderWay(), 1u) << "the drawing waits, and counts as under way";
    EXPECT_TRUE(platform_->icons().awaited(static_cast<HandleValue>(handle)));

    // Stands in for the loop going idle, which is what starts the waiting drawing.
    icons.onIdle();
    EXPECT_TRUE(platform_->svg().started());
    icons.finishDrawings();
    EXPECT_EQ(icons.drawingsUnderWay(), 0u);
    EXPECT_FALSE(platform_->icons().awaited(static_cast<HandleValue>(handle)));
    // The picture arrives under the handle given out earlier, so the program need not ask again.
    EXPECT_EQ(image(handle)->color.at(3, 3), 0xFF0000u);
}

// PNG, then SVG, then XPM in each directory, the directories in the theme's order; an icon
// that exists only as SVG (as XTerm's) is found in a scalable directory.
TEST_F(LinuxIconsTest, ThemeIconsMayBeSvg) {
    // Written by hand because theme() makes fixed-size directories only. At 32 pixels both
    // directories match, as the scalable one covers 1 to 256, so their order in the list decides.
    writeText("usr/share/icons/hicolor/index.theme",
              "[Icon Theme]\nName=hicolor\nDirectories=32x32/apps,scalable/apps\n"
              "[32x32/apps]\nSize=32\nType=Fixed\n"
              "[scalable/apps]\nSize=128\nMinSize=1\nMaxSize=256\nType=Scalable\n");
    writeText("usr/share/icons/hicolor/scalable/apps/only-svg.svg", solidSvg("#ff0000"));
    write("usr/share/icons/hicolor/32x32/apps/both.png", solidPng(32, 0x00FF00));
    // The PNG of this name is in the directory listed first and wins; "same-dir" has both files in
    // one directory, where the order of formats decides.
    writeText("usr/share/icons/hicolor/scalable/apps/both.svg", solidSvg("#ff0000"));
    write("usr/share/icons/hicolor/32x32/apps/same-dir.png", solidPng(32, 0x00FF00));
    writeText("usr/share/icons/hicolor/32x32/apps/same-dir.svg", solidSvg("#ff0000"));
    writeText("usr/share/icons/hicolor/32x32/apps/svg-first.svg", solidSvg("#0000ff"));
    writeText("usr/share/icons/hicolor/32x32/apps/svg-first.xpm", kGoodXpm);
    // Reaches the icon through an entry's Icon key, so the case with an extension also shows that
    // ".svg" is dropped from a theme icon's name.
    auto entry = [&](const std::string& icon) {
        return writeText("entries/" + icon + ".desktop",
                         "[Desktop Entry]\nType=Application\nExec=x\nIcon=" + icon + "\n");
    };
    struct Case {
        const char* icon;
        Pixel colour;
    } cases[] = {
        {"only-svg", 0xFF0000},  {"both", 0x00FF00},         {"same-dir", 0x00FF00},
        {"svg-first", 0x0000FF}, {"only-svg.svg", 0xFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        EXPECT_EQ(pixelOf(entry(c.icon), 7, 7), c.colour);
    }
}

}  // namespace
}  // namespace win16
