// Icons of NE and PE programs and libraries made by our own writers, whole, damaged and cut,
// and the icon library PROGMAN.EXE as the platform installs it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "core/platform.h"
#include "icon_test_platform.h"
#include "image_fixtures.h"
#include "kernel/progman_library.h"
#include "ne_writer.h"
#include "paths/paths.h"
#include "pe_writer.h"
#include "resource/icons.h"
#include "shell/icon_sources.h"
#include "temp_dir.h"
#include "win16.h"

namespace win16 {
namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;

// Pixels are plain 0xRRGGBB numbers, so the tests compare them directly with what the decoded
// icons hold. Each image below is filled with one colour, which makes a single pixel enough to
// tell which image was picked.
constexpr Pixel kRed = 0xFF0000, kGreen = 0x00FF00, kYellow = 0xFFFF00;
constexpr Pixel kBlue = 0x0000FF, kGrey = 0x808080;
// Both all-ones values, in 16 and in 32 bits, are used as the index that asks for the number of
// icons instead of an icon.
constexpr UINT kCount16 = 0xFFFF;
constexpr UINT kCount32 = 0xFFFFFFFF;

// Group 0: 16 x 16 grey and 32 x 32 red (the exact size wins). Group 1: 16 x 16 grey and a
// 48 x 48 green PNG (equally near: the larger wins, scaled). Group 2: 32 x 32 blue at 4 bpp
// and yellow at 8 bpp (the most colours win).
exe::IconResources threeGroups() {
    // Groups are added in order, which fixes the numbers the damage tests rely on: images 0 and 1
    // belong to group 0, images 2 and 3 to group 1, images 4 and 5 to group 2. Adding or
    // reordering an image moves the offsets computed further down.
    exe::IconResources r;
    std::string error;
    for (const Bytes& ico : {
             fixtures::iconFile(
                 1, {fixtures::solidEntry(16, 4, kGrey), fixtures::solidEntry(32, 4, kRed)}),
             fixtures::iconFile(
                 1, {fixtures::solidEntry(16, 8, kGrey),
                     {48, 48, 32, 0, 0,
                      fixtures::pngFile(48, 48, [](int, int) { return 0xFF000000u | kGreen; })}}),
             fixtures::iconFile(
                 1, {fixtures::solidEntry(32, 4, kBlue), fixtures::solidEntry(32, 8, kYellow)}),
         }) {
        EXPECT_TRUE(exe::addIconGroup(r, ico, error)) << error;
    }
    return r;
}
// The colour of the winning image of each group, indexed by group number. Grey and blue are
// missing because those images must lose.
constexpr Pixel kGroupColours[] = {kRed, kGreen, kYellow};

Bytes neFile() {
    return exe::writeNe({"THREE", "Three icons", threeGroups()});
}

// One container format under test: a label for failure messages, a name to write the file under,
// and a function that builds its bytes afresh.
struct Kind {
    const char* name;
    const char* file;
    std::function<Bytes()> make;
};
const Kind kKinds[] = {
    {"NE", "THREE.DLL", neFile},
    {"PE32", "THREE32.DLL", [] { return exe::writePe(threeGroups(), exe::PeKind::Pe32); }},
    {"PE32+", "THREE64.DLL", [] { return exe::writePe(threeGroups(), exe::PeKind::Pe32Plus); }},
};

// Reads a little-endian word. There is no bounds check, so these helpers are for files still whole
// at the place being read.
std::uint16_t get16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t get32(const Bytes& b, std::size_t at) {
    return get16(b, at) | static_cast<std::uint32_t>(get16(b, at + 2)) << 16;
}
// Writes the low byte first: 0xFFF0 is stored as F0 FF.
void set16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(v), b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Places in the writers' files: the NE resource table and its entries (six icons, then
// three groups), and the PE resource tree (root, type tables, language tables, data entries).
constexpr std::size_t kNe = exe::kNeHeaderAt;
// The word at 0x24 of the NE header counts from that header, not from the start of the file, hence
// the added kNe.
std::size_t neTable(const Bytes& b) {
    return kNe + get16(b, kNe + 0x24);
}
// The table opens with a 2-byte alignment shift and the 8-byte header of the icon type, then come
// entries of 12 bytes. Icon 5 is therefore at table + 2 + 8 + 60 = table + 70.
std::size_t neIconEntry(const Bytes& b, int i) {
    return neTable(b) + 2 + 8 + 12 * static_cast<std::size_t>(i);
}
// Steps over the whole icon block first: 72 is six icon entries of 12 bytes, and the second 8 is
// the header of the group type. Group 2 is at table + 114.
std::size_t neGroupEntry(const Bytes& b, int g) {
    return neTable(b) + 2 + 8 + 72 + 8 + 12 * static_cast<std::size_t>(g);
}
// An entry's first word is a file offset in units of 1 << shift, where the shift is the table's
// first word: 0x20 with a shift of 4 means byte 0x200. The cast comes before the shift so that the
// result is not cut to 16 bits.
std::size_t neData(const Bytes& b, std::size_t entry) {
    return static_cast<std::size_t>(get16(b, entry)) << get16(b, neTable(b));
}
constexpr std::size_t kPeTree = exe::kPeResourceAt;
// A directory is a 16-byte header and 8 bytes per entry. The root has two entries, 16 + 2 * 8 =
// 32; the icon table has six, 16 + 6 * 8 = 64.
constexpr std::size_t kPeIconTable = kPeTree + 32, kPeGroupTable = kPeIconTable + 64;
// The group table with its three entries takes 16 + 3 * 8 = 40 bytes.
constexpr std::size_t kPeLanguages = kPeGroupTable + 40;
// Nine resources have a language table each, with a single entry: 16 + 8 = 24 bytes. The data
// entries thus start at tree + 136 + 216 = tree + 352.
constexpr std::size_t kPeDataEntries = kPeLanguages + 9 * 24;
std::size_t peLanguage(int leaf) {
    return kPeLanguages + 24 * static_cast<std::size_t>(leaf);
}
std::size_t peDataEntry(int leaf) {  // icons are leaves 0-5, groups 6-8
    return kPeDataEntries + 16 * static_cast<std::size_t>(leaf);
}
// A data entry holds a virtual address, not a file offset. Taking off the address of the resource
// section and adding the section's place in the file turns one into the other.
std::size_t peData(const Bytes& b, int leaf) {
    return get32(b, peDataEntry(leaf)) - exe::kPeResourceAddress + kPeTree;
}
// The optional header follows the 4-byte signature and the 20-byte file header.
std::size_t peOptional() {
    return exe::kPeHeaderAt + 24;
}

// What ExtractIcon would answer, from the bytes alone: -1 for no icon source (result 1),
// else the count; `drawn` gets one bit per icon that has a picture.
int answer(const Bytes& bytes, unsigned* drawn = nullptr) {
    // Opens the bytes directly, without a file or a running platform, so thousands of damaged
    // variants can be tried cheaply.
    std::unique_ptr<IconSource> source = openIconSource({"test", bytes});
    if (!source) return -1;
    unsigned bits = 0;
    // Goes two indexes past the end on purpose: those must give no image, and the check on i below
    // fails if one does.
    for (std::size_t i = 0; i < source->count() + 2; ++i) {
        std::optional<IconImage> image = source->icon(i);
        if (!image) continue;
        EXPECT_LT(i, source->count());
        // Whatever size the chosen image had in the file, such as the 48 x 48 PNG, it must arrive
        // scaled to 32 x 32.
        EXPECT_EQ(image->color.width(), 32);
        EXPECT_EQ(image->color.height(), 32);
        // A shift by 32 or more would be undefined, so icons from 32 on are checked but get no
        // bit.
        if (i < 32) bits |= 1u << i;
    }
    // Not reached when there is no source, so callers set their variable to 0 beforehand.
    if (drawn) *drawn = bits;
    return static_cast<int>(source->count());
}

// Runs the tests that go through ExtractIcon, with files in a temporary directory and a Windows
// directory that does not exist at the start. A test that needs it has to create or install it.
class NePeIconsTest : public HeadlessPlatformTest {
  protected:
    void SetUp() override {
        Settings settings;
        settings.windowsDirectory = dir_.file("windows");  // not there yet
        start(settings);
    }

    // Stores the bytes and returns the DOS name ExtractIcon needs. A file that no drive shows
    // gives an empty string, which then fails the caller's expectations.
    std::string write(const std::string& name, const Bytes& bytes) {
        return platform_->paths().toDos(dir_.write(name, bytes).string()).value_or("");
    }
    // The one return value of ExtractIcon can be a count, 0, 1 or a handle, so it is turned into
    // an integer that can be compared with each of these.
    static std::uintptr_t extract(const std::string& dos, UINT index) {
        return reinterpret_cast<std::uintptr_t>(ExtractIcon(nullptr, dos.c_str(), index));
    }
    const IconImage* image(std::uintptr_t handle) const {
        return platform_->icons().icon(static_cast<HandleValue>(handle));
    }

    test_support::TempDir dir_{"ne-pe-icons"};
};

TEST_F(NePeIconsTest, ExtractsEachGroupsBestImage) {
    // The three formats hold the same resources, so one set of expectations must hold for each.
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        std::string dos = write(kind.file, kind.make());
        EXPECT_EQ(extract(dos, kCount16), 3u);
        EXPECT_EQ(extract(dos, kCount32), 3u);
        for (UINT i = 0; i < 3; ++i) {
            std::uintptr_t handle = extract(dos, i);
            const IconImage* icon = image(handle);
            ASSERT_NE(icon, nullptr) << "icon " << i;
            EXPECT_EQ(icon->color.width(), 32);
            // Opposite corners are looked at, so an image that was scaled or copied into only part
            // of the 32 x 32 area is noticed.
            EXPECT_EQ(icon->color.at(0, 0), kGroupColours[i]) << "icon " << i;
            EXPECT_EQ(icon->color.at(31, 31), kGroupColours[i]) << "icon " << i;
            EXPECT_EQ(icon->mask[0], 0) << "nothing masked";
            EXPECT_EQ(extract(dos, i), handle) << "the same icon again";
        }
        // Index 3 is the first past the end. The answer is 0 and not 1, because the file is still
        // a program that can hold icons.
        EXPECT_EQ(extract(dos, 3), 0u);
        EXPECT_EQ(extract(dos, 1000), 0u);
    }
}

TEST_F(NePeIconsTest, ProgramsWithoutIconsGiveZeroAndOtherFilesOneForAnIcon) {
    Bytes dosOnly = neFile();
    // Spoils the first byte of the NE signature, which leaves a DOS program with no newer header
    // behind it.
    dosOnly[kNe] = 'X';
    struct Case {
        const char* name;
        Bytes bytes;
        // The answers to the count index and to index 0. For index 0, 0 means a program without
        // icons and 1 a file that is no icon source.
        std::uintptr_t count, first;
    } cases[] = {
        {"EMPTY.DLL", exe::writeNe({"EMPTY", "", {}}), 0, 0},
        {"EMPTY32.DLL", exe::writePe({}, exe::PeKind::Pe32), 0, 0},
        {"EMPTY64.DLL", exe::writePe({}, exe::PeKind::Pe32Plus), 0, 0},
        {"DOSONLY.EXE", dosOnly, 0, 1},
        {"MZ.EXE", {'M', 'Z'}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dos = write(c.name, c.bytes);
        EXPECT_EQ(extract(dos, kCount16), c.count);
        EXPECT_EQ(extract(dos, 0), c.first);
    }
}

// One way to spoil a good file and what must be left of it. Damage that removes a group lowers the
// count and later groups move down, while damage inside a group keeps its number and clears its
// bit only.
struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
    int count;       // -1: no icon source any more
    unsigned drawn;  // the icons that still have a picture
};

void checkDamage(const Bytes& good, const std::vector<Damage>& cases) {
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        // Each case starts from a fresh copy, so damage does not add up from one to the next.
        Bytes bytes = good;
        d.apply(bytes);
        unsigned drawn = 0;
        EXPECT_EQ(answer(bytes, &drawn), d.count);
        EXPECT_EQ(drawn, d.drawn);
    }
}

TEST(NeIcons, DamagedFilesLoseWhatIsDamaged) {
    Bytes good = neFile();
    // Without three icons to begin with, the lower counts below would prove nothing.
    ASSERT_EQ(answer(good), 3);
    checkDamage(
        good,
        {
            {"new header past the end", [](Bytes& b) { exe::set32(b, 0x3C, 0x7FFFFFF0u); }, -1, 0},
            {"no NE signature", [](Bytes& b) { b[kNe + 1] = 'X'; }, -1, 0},
            {"cut in the NE header", [](Bytes& b) { b.resize(kNe + 40); }, -1, 0},
            {"resource table past the end", [](Bytes& b) { set16(b, kNe + 0x24, 0xFFF0); }, 0, 0},
            {"alignment shift of 40", [](Bytes& b) { set16(b, neTable(b), 40); }, 0, 0},
            {"alignment shift of 16: every resource past the end",
             [](Bytes& b) { set16(b, neTable(b), 16); }, 0, 0},
            {"a group outside the file", [](Bytes& b) { set16(b, neGroupEntry(b, 1), 0xFFFF); }, 2,
             0b11},
            {"a group of length 0", [](Bytes& b) { set16(b, neGroupEntry(b, 0) + 2, 0); }, 2, 0b11},
            {"icon count beyond the table", [](Bytes& b) { set16(b, neTable(b) + 4, 0xFFFF); }, 0,
             0},
            {"group count beyond the table",
             [](Bytes& b) { set16(b, neTable(b) + 2 + 8 + 72 + 2, 0xFFFF); }, 3, 0b111},
            {"a group naming missing icons",
             [](Bytes& b) {
                 // A group is a 6-byte header and 14 bytes per image, whose last word, at 12, is
                 // the number of the icon resource. Both images of group 2 are sent to missing
                 // ones, so it stays counted but has no picture: 0b011.
                 std::size_t g = neData(b, neGroupEntry(b, 2));
                 set16(b, g + 6 + 12, 77), set16(b, g + 6 + 14 + 12, 78);
             },
             3, 0b011},
            {"a group claiming 65535 images",
             [](Bytes& b) { set16(b, neData(b, neGroupEntry(b, 0)) + 4, 0xFFFF); }, 3, 0b111},
            {"a group that is no icon directory",
             [](Bytes& b) { set16(b, neData(b, neGroupEntry(b, 1)) + 2, 2); }, 3, 0b101},
            {"images wider than 256 pixels",
             [](Bytes& b) {
                 // The image data starts with a bitmap header that has the width at offset 4.
                 // Images 0 and 1 are the whole of group 0, so nothing is left there to fall back
                 // on.
                 for (int i : {0, 1}) exe::set32(b, neData(b, neIconEntry(b, i)) + 4, 300);
             },
             3, 0b110},
            {"an image cut short", [](Bytes& b) { set16(b, neIconEntry(b, 5) + 2, 2); }, 3, 0b111},
        });
}

TEST(PeIcons, DamagedFilesLoseWhatIsDamaged) {
    for (exe::PeKind kind : {exe::PeKind::Pe32, exe::PeKind::Pe32Plus}) {
        SCOPED_TRACE(kind == exe::PeKind::Pe32 ? "PE32" : "PE32+");
        Bytes good = exe::writePe(threeGroups(), kind);
        ASSERT_EQ(answer(good), 3);
        // The data directories start at 96 in a PE32 optional header and at 112 in PE32+, whose
        // wider fields take more room. Each takes 8 bytes and resources are number 2, hence + 16.
        std::size_t directory = peOptional() + (kind == exe::PeKind::Pe32 ? 96 : 112) + 16;
        // The number of directories stands just before the first one. Set to 2, it covers numbers
        // 0 and 1 and leaves the resource directory out.
        std::size_t countAt = peOptional() + (kind == exe::PeKind::Pe32 ? 92 : 108);
        // The top bit of an entry's second half says that it leads to another table and not to
        // data. The other bits count from the root of the tree, so kSub alone points at the root.
        constexpr std::uint32_t kSub = 0x80000000u;
        checkDamage(
            good,
            {
                {"no PE signature", [](Bytes& b) { b[kNe] = 'X'; }, -1, 0},
                {"an unknown optional header", [](Bytes& b) { set16(b, peOptional(), 0x999); }, -1,
                 0},
                {"sections past the end", [](Bytes& b) { set16(b, kNe + 6, 0xFFFF); }, -1, 0},
                {"cut in the section table", [](Bytes& b) { b.resize(exe::kPeResourceAt - 300); },
                 -1, 0},
                {"no resource directory", [=](Bytes& b) { exe::set32(b, directory, 0); }, 0, 0},
                {"too few directories", [=](Bytes& b) { exe::set32(b, countAt, 2); }, 0, 0},
                {"resources at an unmapped address",
                 [=](Bytes& b) { exe::set32(b, directory, 0x9000); }, 0, 0},
                {"a group table pointing back at the root",
                 [](Bytes& b) { exe::set32(b, kPeGroupTable + 16 + 4, kSub); }, 2, 0b11},
                {"a language table holding itself",
                 [](Bytes& b) {
                     // Past the 16-byte header, the second half of the only entry is made to point
                     // at its own table. A reader that followed it without a depth limit would not
                     // come back; here only group 1, leaf 7, is dropped.
                     exe::set32(b, peLanguage(7) + 16 + 4,
                                kSub | static_cast<std::uint32_t>(peLanguage(7) - kPeTree));
                 },
                 2, 0b11},
                {"tables nested too deep",
                 [](Bytes& b) {
                     // Leaf 6 now leads to the table of leaf 7, and that one to the table of leaf
                     // 8. Groups 0 and 1 both end in a table where data is due, which leaves group
                     // 2 as the single icon.
                     for (int leaf : {6, 7})
                         exe::set32(
                             b, peLanguage(leaf) + 16 + 4,
                             kSub | static_cast<std::uint32_t>(peLanguage(leaf + 1) - kPeTree));
                 },
                 1, 0b1},
                {"group data larger than its section",
                 [](Bytes& b) { exe::set32(b, peDataEntry(7) + 4, 0x7FFFFFFF); }, 2, 0b11},
                {"group data at an unmapped address",
                 [](Bytes& b) { exe::set32(b, peDataEntry(8), 0x50); }, 2, 0b11},
                {"root entry counts beyond the table",
                 [](Bytes& b) { set16(b, kPeTree + 12, 0xFFFF), set16(b, kPeTree + 14, 0xFFFF); },
                 3, 0b111},
                {"images wider than 256 pixels",
                 [](Bytes& b) {
                     for (int leaf : {0, 1}) exe::set32(b, peData(b, leaf) + 4, 300);
                 },
                 3, 0b110},
                {"a group naming missing icons",
                 [](Bytes& b) {
                     std::size_t g = peData(b, 8);
                     set16(b, g + 6 + 12, 77), set16(b, g + 6 + 14 + 12, 78);
                 },
                 3, 0b011},
            });
    }
}

// Every cut of each file: the headers whole make a program with at most its icons, a cut
// in them no program at all. A cut in the last group's data loses that group only.
TEST(NePeIcons, CutFilesNeverReadOutside) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        // A std::string, so that the comparisons below look at the text and not at pointers.
        const std::string name = kind.name;
        Bytes whole = kind.make();
        // An NE header is 64 bytes. For PE the headers end after the optional header, 240 bytes in
        // PE32+ and 224 in PE32, and one section header of 40.
        std::size_t headersEnd = name == "NE" ? kNe + 64 : peOptional() + 240 + 40;
        if (name == "PE32") headersEnd = peOptional() + 224 + 40;
        // The last group has two images, so its directory is 6 + 2 * 14 = 34 bytes, the same 34
        // that is taken off below to find its start.
        std::size_t lastGroupEnd =
            (name == "NE" ? neData(whole, neGroupEntry(whole, 2)) : peData(whole, 8)) + 6 + 2 * 14;
        for (std::size_t size = 0; size < whole.size(); ++size) {
            Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
            unsigned drawn = 0;
            int count = answer(cut, &drawn);
            if (size < headersEnd) {
                EXPECT_EQ(count, -1) << "cut at " << size;
            } else if (size >= lastGroupEnd - 34 && size < lastGroupEnd) {
                // The earlier groups and the image data are still whole here, so exactly the last
                // group goes missing.
                EXPECT_EQ(count, 2) << "cut at " << size;
                EXPECT_EQ(drawn, 0b11u) << "cut at " << size;
            } else {
                // Elsewhere the count depends on which tables the cut reaches, so only its bounds
                // are checked.
                EXPECT_GE(count, 0) << "cut at " << size;
                EXPECT_LE(count, 3) << "cut at " << size;
            }
        }
    }
}

// The icon library's icons as they are drawn: icon 1 is the plain program window.
TEST_F(NePeIconsTest, ProgmanIsInstalledIntoAnEmptyWindowsDirectory) {
    const std::string windows = platform_->paths().windowsDirectoryUnix();
    // The directory must be absent first, or the test would not show that installing creates it.
    ASSERT_FALSE(fs::exists(windows));
    ASSERT_TRUE(installProgmanLibrary(windows));
    ASSERT_TRUE(fs::exists(fs::path(windows) / "PROGMAN.EXE"));

    char dir[128] = {};
    ASSERT_GT(GetWindowsDirectory(dir, sizeof dir), 0u);
    std::string dos = std::string(dir) + "\\PROGMAN.EXE";
    EXPECT_GE(extract(dos, kCount16), 2u);
    const IconImage* program = image(extract(dos, 1));
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->color.at(10, 7), 0x000080u) << "a navy caption";
    EXPECT_EQ(program->color.at(15, 20), 0xFFFFFFu) << "a white client area";
    EXPECT_EQ(program->color.at(2, 15), 0x000000u) << "a black frame";
    EXPECT_EQ(program->mask[0], 1) << "the corner is transparent";
    // The mask has one value per pixel, row by row: row 15, column 15 is at 15 * 32 + 15 = 495,
    // inside the window and opaque.
    EXPECT_EQ(program->mask[15 * 32 + 15], 0);
    EXPECT_NE(image(extract(dos, 0)), nullptr);
    // Another spelling of the name must lead to the same file and to the same handle.
    EXPECT_EQ(extract(dos, 1), reinterpret_cast<std::uintptr_t>(ExtractIcon(
                                   nullptr, (std::string(dir) + "\\progman.exe").c_str(), 1)));
}

TEST_F(NePeIconsTest, ProgmanLeavesAFileOfThatNameAlone) {
    const fs::path windows = platform_->paths().windowsDirectoryUnix();
    fs::create_directories(windows);
    // On a case-sensitive file system these are two different names, and a file under either must
    // keep the library from being installed.
    for (const char* name : {"PROGMAN.EXE", "progman.exe"}) {
        SCOPED_TRACE(name);
        { std::ofstream(windows / name) << "mine"; }
        // The stream above is closed at the end of its block, so its four bytes are on disk before
        // the installer looks.
        ASSERT_TRUE(installProgmanLibrary(windows.string()));
        EXPECT_EQ(fs::file_size(windows / name), 4u);
        // A single entry shows that no second file was put beside the first under the other
        // spelling.
        EXPECT_EQ(std::distance(fs::directory_iterator(windows), fs::directory_iterator()), 1);
        fs::remove(windows / name);
    }
}

// icoutils' wrestool, an independent reader, lists the icon groups of our files.
TEST_F(NePeIconsTest, AnotherReaderListsTheIconGroups) {
    // A shell that cannot find the tool also gives a non-zero status, so the test is skipped where
    // it is not installed.
    if (std::system("wrestool --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "wrestool (icoutils) is not installed";
    ASSERT_TRUE(installProgmanLibrary(platform_->paths().windowsDirectoryUnix()));
    struct File {
        fs::path path;
        int groups;
    };
    // The library's number of groups is not written down here; it is what ExtractIcon counts, so
    // the two readers are compared with each other.
    std::vector<File> files{
        {fs::path(platform_->paths().windowsDirectoryUnix()) / "PROGMAN.EXE",
         static_cast<int>(
             extract(platform_->paths()
                         .toDos(platform_->paths().windowsDirectoryUnix() + "/PROGMAN.EXE")
                         .value_or(""),
                     kCount16))}};
    for (const Kind& kind : kKinds) {
        write(kind.file, kind.make());
        files.push_back({dir_.path() / kind.file, 3});
    }
    for (const File& f : files) {
        SCOPED_TRACE(f.path.string());
        // Error output is joined to the listing so that the last check can find complaints in it.
        std::string command = "wrestool -l '" + f.path.string() + "' 2>&1";
        // pclose is the deleter, so the pipe is closed on an early return from a failed assertion
        // too.
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
        ASSERT_TRUE(pipe);
        std::string output;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe.get())) output += buffer;
        // Counts matches in the joined text, not per buffer, since a long line may be split
        // between two reads.
        int groups = 0;
        for (std::size_t at = 0; (at = output.find("type=group_icon", at)) != std::string::npos;
             ++at)
            ++groups;
        EXPECT_EQ(groups, f.groups) << output;
        EXPECT_EQ(output.find("wrestool:"), std::string::npos) << output;
    }
}

}  // namespace
}  // namespace win16
