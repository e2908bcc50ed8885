/*
 * Checks the translation between DOS names and Unix paths in both directions, against a small
 * directory tree built afresh for each fixture test. Drives are Unix directories that may lie
 * inside one another: going to Unix, each component is looked up without regard to case, and going
 * to DOS, the deepest drive that holds the path gives the letter. Names that cannot be expressed
 * give no value instead of a changed name. The last test takes its drives from environment
 * variables instead of the fixture.
 */
#include "paths/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "scoped_env.h"
#include "temp_dir.h"

namespace win16 {
namespace {

namespace fs = std::filesystem;

class PathsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_.mkdir("home/data");
        // Two directories whose names differ only in case, which needs a case-sensitive file
        // system. They show which one wins when the DOS name fits both.
        dir_.mkdir("home/Both/CASE");
        dir_.mkdir("home/Both/Case");
        // Begins with the same letters as the root of drive C: but lies outside it.
        dir_.mkdir("homeward");
        for (const char* file : {"home/Tools/Edit.exe", "home/README", "home/weird."})
            dir_.write(file, "x");
        settings_.drives['C'] = home_;
        settings_.drives['D'] = home_ + "/data/";  // a drive inside another, trailing slash
        // The root of the file system catches whatever no deeper drive holds.
        settings_.drives['Z'] = "/";
        settings_.windowsDirectory = home_ + "/.config/pellamor";
    }

    test_support::TempDir dir_{"paths"};
    // Both are made from dir_, so they have to stay declared after it.
    const std::string root_ = dir_.str(), home_ = dir_.file("home");
    Settings settings_;
};

TEST_F(PathsTest, DosPathsResolveComponentByComponent) {
    Paths paths(settings_);
    struct Case {
        const char* dos;
        std::string unix;  // relative to the home directory unless absolute
    };
    const Case cases[] = {
        {"C:\\TOOLS\\EDIT.EXE", "Tools/Edit.exe"},
        {"c:/tools/edit.exe", "Tools/Edit.exe"},
        {"C:\\Tools\\\\Edit.exe", "Tools/Edit.exe"},
        {"C:\\TOOLS\\NEW.TXT", "Tools/NEW.TXT"},                     // missing: keeps its spelling
        {"C:\\MISSING\\TOOLS\\EDIT.EXE", "MISSING/TOOLS/EDIT.EXE"},  // no look-up below it
        {"C:\\..\\..\\TOOLS", "Tools"},                              // never above the drive's root
        {"C:\\TOOLS\\.\\..\\README.", "README"},                     // empty extension
        {"C:\\WEIRD.", "weird."},                                    // unless that very name exists
        {"C:\\MISSING\\..\\README", "README"},
        {"C:\\", ""},
        {"C:", ""},
        {"C:README", "README"},
        {"\\TOOLS", "Tools"},
        {"d:\\X.TXT", "data/X.TXT"},
        {"C:\\BOTH\\CASE", "Both/CASE"},  // exact name first
        {"C:\\BOTH\\case", "Both/CASE"},  // else the smallest name that differs in case
        {"C:\\Both\\Case", "Both/Case"},
    };
    for (const Case& c : cases) {
        // An empty entry means the home directory itself, expected without a trailing slash.
        std::string expected = home_ + (c.unix.empty() ? "" : "/" + c.unix);
        EXPECT_EQ(paths.toUnix(c.dos), expected) << c.dos;
    }
    EXPECT_EQ(paths.toUnix("/usr/Bin/../x"), "/usr/Bin/../x");  // Unix paths pass through
    EXPECT_EQ(paths.toUnix("Z:\\"), "/");
    // Going up from the root stays there. ETC then finds the existing etc, or keeps its spelling
    // where there is none.
    EXPECT_EQ(paths.toUnix("Z:\\..\\ETC"), fs::exists("/etc") ? "/etc" : "/ETC");
}

TEST_F(PathsTest, DosPathsWithoutADriveMapNothing) {
    Paths paths(settings_);
    for (const char* dos : {"Q:\\X", "TOOLS\\EDIT.EXE", "", "C:\\...", "C:\\A\\..."}) {
        EXPECT_EQ(paths.toUnix(dos), std::nullopt) << dos;
    }
    // The length is given because the name holds a zero byte; a plain C string would end at C:\A
    // and map normally.
    EXPECT_EQ(paths.toUnix(std::string_view("C:\\A\0B", 6)), std::nullopt);
}

TEST_F(PathsTest, UnixPathsShowThroughTheLongestMatchingDrive) {
    Paths paths(settings_);
    struct Case {
        std::string unix;
        std::optional<std::string> dos;
    };
    const Case cases[] = {
        {home_ + "/Tools/Edit.exe", "C:\\Tools\\Edit.exe"},
        {home_, "C:\\"},
        {home_ + "/", "C:\\"},
        {home_ + "/data/f.txt", "D:\\f.txt"},
        {home_ + "/./Tools//x/../Edit.exe", "C:\\Tools\\Edit.exe"},
        {"/usr/bin", "Z:\\usr\\bin"},
        {"/", "Z:\\"},
        {"relative/x", std::nullopt},
        {"", std::nullopt},
        {home_ + "/a\x01"
                 "b",
         std::nullopt},  // control character
        {home_ + "/tab\there", std::nullopt},
        {home_ + "/back\\slash", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(paths.toDos(c.unix), c.dos) << c.unix;
    // A root that is a prefix of the name but not a whole component is not that drive.
    std::optional<std::string> other = paths.toDos(root_ + "/homeward/x");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->substr(0, 3), "Z:\\");
    // The start of the path differs from run to run, so only the end is compared: \homeward\x is
    // 11 characters.
    EXPECT_EQ(other->substr(other->size() - 11), "\\homeward\\x");
}

TEST_F(PathsTest, TooLongNamesAreRefusedNotCut) {
    Paths paths(settings_);
    std::string name(124, 'n');  // "C:\" + 124 = 127 characters
    EXPECT_EQ(paths.toDos(home_ + "/" + name), "C:\\" + name);
    EXPECT_EQ(paths.toDos(home_ + "/" + name + "x"), std::nullopt);
    // With the limit raised to 128, the same name of 3 + 125 characters fits exactly.
    EXPECT_EQ(paths.toDos(home_ + "/" + name + "x", 128), "C:\\" + name + "x");
}

TEST_F(PathsTest, ExistingFilesRoundTrip) {
    Paths paths(settings_);
    // The last two are the hard ones: Both/Case must not turn into its neighbour CASE, and weird.
    // must keep its final dot.
    for (const char* rel : {"/Tools/Edit.exe", "/README", "/Both/Case", "/weird."}) {
        std::optional<std::string> dos = paths.toDos(home_ + rel);
        ASSERT_TRUE(dos) << rel;
        EXPECT_EQ(paths.toUnix(*dos), home_ + rel) << *dos;
    }
}

TEST_F(PathsTest, WindowsDirectoryIsShownThroughTheDrives) {
    Paths paths(settings_);
    EXPECT_EQ(paths.windowsDirectoryDos(), "C:\\.config\\pellamor");
    // Changed after paths was made, and the answer must follow. Through Z: the name would take 3 +
    // 200 = 203 characters, too many for a DOS path.
    settings_.windowsDirectory = "/" + std::string(200, 'w');
    EXPECT_EQ(paths.windowsDirectoryDos(), std::nullopt);
}

// The defaults come from the environment: C: is the home directory and the Windows directory
// lies in its configuration folder.
TEST(PathsDefaults, WindowsDirectoryDefaultsToTheConfigFolderOnDriveC) {
    test_support::ScopedEnv env;
    env.set("HOME", "/home/someone");
    // Cleared so that the settings of the machine running the test cannot replace the defaults.
    for (const char* unset : {"XDG_CONFIG_HOME", "WIN16_WINDIR", "WIN16_DRIVES"})
        env.set(unset, nullptr);
    Settings settings = Settings::fromEnvironment();
    Paths paths(settings);
    EXPECT_EQ(paths.windowsDirectoryUnix(), "/home/someone/.config/pellamor");
    EXPECT_EQ(paths.windowsDirectoryDos(), "C:\\.config\\pellamor");
    EXPECT_EQ(paths.toDos("/etc/fstab"), "Z:\\etc\\fstab");

    // The letter may be in either case. C: no longer covers the home directory, so the Windows
    // directory shows through Z:, which stays although the list does not name it.
    env.set("WIN16_DRIVES", "c=/srv/c;E=/mnt/e");
    Settings overridden = Settings::fromEnvironment();
    Paths other(overridden);
    EXPECT_EQ(other.toDos("/srv/c/x"), "C:\\x");
    EXPECT_EQ(other.toDos("/mnt/e/y"), "E:\\y");
    EXPECT_EQ(other.windowsDirectoryDos(), "Z:\\home\\someone\\.config\\pellamor");
}

}  // namespace
}  // namespace win16
