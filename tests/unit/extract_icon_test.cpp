/*
 * Writes icon files, damaged ones and files of other kinds to a temporary directory and checks
 * what ExtractIcon answers for each. The answer is one number with several meanings: a count for
 * the two special indexes, otherwise 1 for a file that is no icon file, 0 for an icon file without
 * a usable icon at that index, or a handle. Handles are looked up in the platform's icon table,
 * where size and pixels show which image was chosen. The last test covers handles being reused for
 * an unchanged file and kept valid after the file changes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "icon_test_platform.h"
#include "image_fixtures.h"
#include "paths/paths.h"
#include "resource/icons.h"
#include "temp_dir.h"

namespace win16 {
namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;

// Minus one in 16 and in 32 bits; either index asks for the number of icons.
constexpr UINT kCount16 = 0xFFFF;
constexpr UINT kCount32 = 0xFFFFFFFF;

class ExtractIconTest : public HeadlessPlatformTest {
  protected:
    // Writes the file and gives its name as the program would pass it.
    std::string write(const std::string& name, const Bytes& bytes) {
        dir_.write(name, bytes);
        return dosName(name);
    }
    // Works for files that do not exist as well, which the missing-file test needs. The backslash
    // check catches a plain Unix path being handed to ExtractIcon.
    std::string dosName(const std::string& name) {
        auto dos = platform_->paths().toDos(dir_.file(name));
        EXPECT_TRUE(dos && dos->find('\\') != std::string::npos) << "not a DOS path";
        return dos.value_or("");
    }
    std::uintptr_t extract(const std::string& dos, UINT index) {
        return reinterpret_cast<std::uintptr_t>(ExtractIcon(programInstance(), dos.c_str(), index));
    }
    // Null when the number is no known icon, so a test can tell a real handle from the answers 0
    // and 1.
    const IconImage* image(std::uintptr_t handle) {
        return platform_->icons().icon(static_cast<HandleValue>(handle));
    }

    test_support::TempDir dir_{"extract-icon"};
};

// One icon in three sizes. Just the 32-pixel image has the caller's colour, so a single pixel
// reveals which size was picked.
Bytes goodIcon(std::uint32_t colour) {
    return fixtures::iconFile(
        1, {fixtures::solidEntry(16, 4, 0x123456),
            fixtures::solidEntry(32, 8, colour),
            {48, 48, 32, 0, 0, fixtures::pngFile(48, 48, [](int, int) { return 0xFF00FF00u; })}});
}

TEST_F(ExtractIconTest, AnswersForEachKindOfFile) {
    // A marker in the table, not an expected value: 0 and 1 are literal answers, while 2 means
    // that a real handle must come back.
    constexpr std::uintptr_t kHandle = 2;  // any icon handle
    Bytes brokenImages = goodIcon(0);
    // The file header takes 6 bytes and each directory entry 16, with the image's offset at byte
    // 12 of the entry. The loop thus hits bytes 18, 34 and 50 and points all three images far past
    // the end of the file.
    for (std::size_t at = 6 + 12; at < 6 + 3 * 16; at += 16)
        fixtures::set32(brokenImages, at, 0xFFFFFF00u);
    struct Case {
        const char* name;
        Bytes bytes;
        std::uintptr_t count;
        std::uintptr_t first;
    } cases[] = {
        {"good.ico", goodIcon(0x445566), 1, kHandle},
        {"png-only.ico",
         fixtures::iconFile(1, {{32, 32, 32, 0, 0,
                                 fixtures::pngFile(32, 32, [](int, int) { return 0xFFFF0000u; })}}),
         1, kHandle},
        {"no-images.ico", fixtures::iconFile(1, {}), 0, 0},
        {"broken-images.ico", brokenImages, 0, 0},
        {"cut-header.ico", {0, 0, 1}, 0, 1},
        {"empty.ico", {}, 0, 1},
        {"readme.txt", {'h', 'e', 'l', 'l', 'o', '\n'}, 0, 1},
        {"pointer.cur", fixtures::iconFile(2, {fixtures::solidEntry(32, 1, 0xFFFFFF)}), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dos = write(c.name, c.bytes);
        EXPECT_EQ(extract(dos, kCount16), c.count);
        EXPECT_EQ(extract(dos, kCount32), c.count);
        std::uintptr_t first = extract(dos, 0);
        if (c.first == kHandle) {
            ASSERT_NE(image(first), nullptr);
            EXPECT_EQ(image(first)->color.width(), 32);
            EXPECT_EQ(image(first)->color.height(), 32);
        } else {
            EXPECT_EQ(first, c.first);
        }
        // An .ico file holds one icon however many sizes it has, so index 1 is already past the
        // end and gives 0. A file that is no icon file answers 1 at every index tried.
        EXPECT_EQ(extract(dos, 1), c.first == 1 ? 1u : 0u);
        EXPECT_EQ(extract(dos, 7), c.first == 1 ? 1u : 0u);
    }
}

TEST_F(ExtractIconTest, FilesThatCannotBeReadAreNoIconFiles) {
    EXPECT_EQ(extract(dosName("missing.ico"), 0), 1u);
    EXPECT_EQ(extract(dosName("missing.ico"), kCount32), 0u);
    fs::create_directory(dir_.path() / "folder.ico");
    EXPECT_EQ(extract(dosName("folder.ico"), 0), 1u);
    // Opening a pipe for reading normally blocks until a writer appears, and there is none here.
    ASSERT_EQ(mkfifo((dir_.path() / "pipe.ico").c_str(), 0600), 0);
    EXPECT_EQ(extract(dosName("pipe.ico"), 0), 1u) << "and no hang";
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ExtractIcon(programInstance(), nullptr, 0)), 1u);
}

TEST_F(ExtractIconTest, ChoosesThe32By32Image) {
    std::string dos = write("good.ico", goodIcon(0x445566));
    const IconImage* icon = image(extract(dos, 0));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->color.at(10, 10), 0x445566u);
}

TEST_F(ExtractIconTest, TheSameFileGivesTheSameHandleAndAChangedFileANewOne) {
    std::string dos = write("app.ico", goodIcon(0x445566));
    std::uintptr_t first = extract(dos, 0);
    ASSERT_NE(image(first), nullptr);
    EXPECT_EQ(extract(dos, 0), first);

    write("app.ico", goodIcon(0x778899));
    // Two writes in quick succession can get the same timestamp, so the time is moved on by five
    // seconds to make the change visible.
    fs::last_write_time(dir_.path() / "app.ico",
                        fs::last_write_time(dir_.path() / "app.ico") + std::chrono::seconds(5));
    std::uintptr_t second = extract(dos, 0);
    ASSERT_NE(image(second), nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(image(second)->color.at(10, 10), 0x778899u);
    // The new icon must not replace the old one under its handle: the first handle still shows the
    // first colour.
    ASSERT_NE(image(first), nullptr) << "a slot may still hold the old icon";
    EXPECT_EQ(image(first)->color.at(10, 10), 0x445566u);
}

}  // namespace
}  // namespace win16
