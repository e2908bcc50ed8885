/*
 * Checks resource look-up, the pictures stored as resources, and the load calls built on both. The
 * look-up tests search two small hand-made tables. The picture tests read from a default-made
 * Resources, decode the bytes and compare pixels and hot spots with expected values. The last
 * group goes through LoadIcon, LoadCursor, DestroyCursor and LoadBitmap on a headless platform,
 * then asks the platform's own stores what a handle stands for. One drawing rule for the button
 * face serves both the decoder test and the LoadBitmap test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "bmp_decoder.h"
#include "byte_reader.h"
#include "gdi/gdi.h"
#include "icon_file.h"
#include "icon_test_platform.h"
#include "resource/icons.h"
#include "resource/resources.h"

namespace win16 {
namespace {

using Bytes = std::span<const std::uint8_t>;

// --- Look-up -----------------------------------------------------------------------------

const unsigned char kA[] = {1}, kB[] = {2}, kC[] = {3}, kD[] = {4};
// The icon and the first cursor share a name but hold different bytes, so a search that ignored
// the type would return the wrong one. The bitmap has no name and can be found only by its id, 7.
const ResourceEntry kProgramEntries[] = {
    {ResourceType::Icon, "0_DOCKICON", 0, kA, 1},
    {ResourceType::Cursor, "0_DOCKICON", 0, kB, 1},
    {ResourceType::Bitmap, nullptr, 7, kC, 1},
};
const ResourceEntry kSystemEntries[] = {{ResourceType::Cursor, nullptr, 32512, kD, 1}};
// The counts are written by hand and must follow the arrays above when an entry is added or
// removed.
const ResourceTable kProgram{kProgramEntries, 3};
const ResourceTable kSystem{kSystemEntries, 1};

// Each resource is a single, distinct byte, so the first byte found tells which entry matched. The
// cases also cover a name cut short by one letter, an id written as text ("#7" finds the same
// entry as MAKEINTRESOURCE(7)), a null name, and an entry that exists only in the other owner's
// table.
TEST(ResourceLookup, FindsByTypeAndNameInAnyCaseOrById) {
    Resources r(&kProgram, &kSystem);
    struct Case {
        ResourceOwner owner;
        ResourceType type;
        const char* name;
        int found;  // the first byte of the resource, 0 for none
    } cases[] = {
        {ResourceOwner::Program, ResourceType::Icon, "0_DOCKICON", 1},
        {ResourceOwner::Program, ResourceType::Icon, "0_DockIcon", 1},
        {ResourceOwner::Program, ResourceType::Icon, "0_dockicon", 1},
        {ResourceOwner::Program, ResourceType::Cursor, "0_dockIcon", 2},
        {ResourceOwner::Program, ResourceType::Bitmap, "0_DOCKICON", 0},
        {ResourceOwner::Program, ResourceType::Icon, "0_DOCKICO", 0},
        {ResourceOwner::Program, ResourceType::Icon, "Pellamor v1.0", 0},
        {ResourceOwner::Program, ResourceType::Bitmap, MAKEINTRESOURCE(7), 3},
        {ResourceOwner::Program, ResourceType::Bitmap, "#7", 3},
        {ResourceOwner::Program, ResourceType::Bitmap, MAKEINTRESOURCE(8), 0},
        {ResourceOwner::Program, ResourceType::Icon, nullptr, 0},
        {ResourceOwner::System, ResourceType::Cursor, IDC_ARROW, 4},
        {ResourceOwner::System, ResourceType::Cursor, "0_DOCKICON", 0},
        {ResourceOwner::Program, ResourceType::Cursor, IDC_ARROW, 0},
    };
    for (const Case& c : cases) {
        auto bytes = r.find(c.owner, c.type, ResourceName::from(c.name));
        // An id is a small integer cast to a pointer, so it must not be printed as a string.
        // Values under 0x10000, null among them, are traced as "id".
        SCOPED_TRACE(reinterpret_cast<std::uintptr_t>(c.name) < 0x10000 ? "id" : c.name);
        // Stops here on a mismatch, so a wrong hit or miss is reported for the case named in the
        // trace.
        ASSERT_EQ(bytes.has_value(), c.found != 0);
        if (bytes) {
            EXPECT_EQ((*bytes)[0], c.found);
        }
    }
}

// A null program table makes program look-ups come back empty, while the system table is still
// searched.
TEST(ResourceLookup, WorksWithoutTheProgramsTable) {
    Resources r(nullptr, &kSystem);
    EXPECT_FALSE(
        r.find(ResourceOwner::Program, ResourceType::Icon, ResourceName::from("0_DOCKICON")));
    EXPECT_TRUE(r.find(ResourceOwner::System, ResourceType::Cursor, ResourceName::from(IDC_ARROW)));
}

// --- The program's own pictures ------------------------------------------------------------

Bytes programResource(ResourceType type, const char* name) {
    // The Resources object is gone at the end of this statement, so the span it hands out has to
    // point at data that outlives it.
    auto bytes = Resources().find(ResourceOwner::Program, type, ResourceName::from(name));
    EXPECT_TRUE(bytes) << name;
    // A missing resource is reported above but doesn't stop the caller, which goes on with an
    // empty span and fails at its own decoding checks.
    return bytes ? *bytes : Bytes();
}

// Depth as the file's directory and its image header state it.
int storedDepth(Bytes file) {
    // Reads the raw bytes because a decoded image no longer tells how many bits each pixel took in
    // the file.
    ByteReader r(file);
    // An icon or cursor file opens with a 6-byte header, then 16-byte entries. The image offset is
    // the last field of an entry, 12 bytes in, so the first one lies at byte 18.
    std::uint32_t offset = r.u32(6 + 12);
    // The bit count sits 14 bytes into the image header, after its size, width, height and planes
    // (4 + 4 + 4 + 2). An image placed right after a one-entry directory starts at 22, which puts
    // the depth at byte 36.
    return r.u16(offset + 14);
}

// Beyond size and depth, this guards against blank or duplicated pictures: each icon needs enough
// opaque pixels, several colours and some transparency, and no two may have the same colours
// throughout.
TEST(ProgramResources, IconsAre32By32In16ColoursAndShowSomething) {
    std::set<std::vector<Pixel>> pictures;
    for (const char* name : {"0_DOCKICON", "EXITICON", "CLOCKICON", "MAILICON", "NOMAILICON"}) {
        SCOPED_TRACE(name);
        Bytes file = programResource(ResourceType::Icon, name);
        std::optional<IconDirectory> dir = readIconDirectory(file);
        ASSERT_TRUE(dir);
        ASSERT_EQ(dir->entries.size(), 1u);
        EXPECT_EQ(dir->entries[0].width, 32);
        EXPECT_EQ(dir->entries[0].height, 32);
        // Four bits per pixel give the 16 colours.
        EXPECT_EQ(storedDepth(file), 4);
        std::optional<IconImage> icon = decodeIconImage(dir->entries[0]);
        ASSERT_TRUE(icon);
        std::size_t opaque = 0;
        std::set<Pixel> colours;
        for (std::size_t i = 0; i < icon->mask.size(); ++i) {
            // A set mask entry marks a pixel outside the opaque picture, so its colour must not
            // count towards the variety below.
            if (icon->mask[i]) continue;
            ++opaque;
            colours.insert(icon->color.pixels()[i]);
        }
        // The picture has 32 x 32 = 1024 pixels, so this asks for roughly a fifth of them to be
        // opaque.
        EXPECT_GT(opaque, 200u);
        EXPECT_GE(colours.size(), 3u);
        EXPECT_TRUE(std::find(icon->mask.begin(), icon->mask.end(), 1) != icon->mask.end())
            << "no transparent part";
        // The set drops equal pixel lists, so it reaches five entries only if the five colour
        // planes differ. Masks aren't compared here.
        pictures.insert(icon->color.pixels());
    }
    EXPECT_EQ(pictures.size(), 5u) << "two icons look the same";
}

// The two icons tell the user apart two states, so being unequal isn't enough: they must differ in
// a visible share of the picture.
TEST(ProgramResources, MailAndNoMailDifferClearly) {
    auto mail = decodeIconFile(programResource(ResourceType::Icon, "MAILICON"), IconFileType::Icon);
    auto none =
        decodeIconFile(programResource(ResourceType::Icon, "NOMAILICON"), IconFileType::Icon);
    ASSERT_TRUE(mail && none);
    int differing = 0;
    // One index serves both icons, which relies on their having the same size.
    for (std::size_t i = 0; i < mail->mask.size(); ++i) {
        // The comparison adds 0 or 1, so a pixel that differs in both mask and colour still counts
        // once.
        differing +=
            mail->mask[i] != none->mask[i] || mail->color.pixels()[i] != none->color.pixels()[i];
    }
    // That is about a tenth of the 1024 pixels.
    EXPECT_GT(differing, 100);
}

struct CursorCase {
    ResourceOwner owner;
    // Either a real string or an id cast to a pointer, so it can't be printed without knowing
    // which.
    const char* name;
    Point hotspot;
};

TEST(ProgramResources, CursorsAreMonochromeWithTheirHotSpotsOnThePicture) {
    const CursorCase cases[] = {
        {ResourceOwner::Program, "REMOVESLOT", {16, 16}},
        {ResourceOwner::Program, "GRABBERCUR", {7, 27}},
        {ResourceOwner::System, IDC_ARROW, {0, 0}},
        {ResourceOwner::System, IDC_IBEAM, {16, 16}},
        {ResourceOwner::System, IDC_WAIT, {16, 16}},
    };
    for (const CursorCase& c : cases) {
        // The system cursors in this list are named by id, so only the program's names are passed
        // on as text.
        SCOPED_TRACE(c.owner == ResourceOwner::Program ? c.name : "system cursor");
        auto file = Resources().find(c.owner, ResourceType::Cursor, ResourceName::from(c.name));
        ASSERT_TRUE(file);
        EXPECT_EQ(storedDepth(*file), 1);
        std::optional<IconImage> cur = decodeIconFile(*file, IconFileType::Cursor);
        ASSERT_TRUE(cur);
        EXPECT_EQ(cur->color.width(), 32);
        EXPECT_EQ(cur->hotspot, c.hotspot);
        // Pixels are stored row by row from the top left: hot spot {7, 27} is index 27 * 32 + 7 =
        // 871.
        std::size_t hot = static_cast<std::size_t>(c.hotspot.y * 32 + c.hotspot.x);
        // Mask 1 with colour 0 leaves the screen as it is, so nothing shows there. Mask 1 with
        // white inverts the screen and counts as visible, which is why both values are tested.
        EXPECT_FALSE(cur->mask[hot] == 1 && cur->color.pixels()[hot] == 0)
            << "the hot spot lies on a transparent pixel";
        for (std::size_t i = 0; i < cur->mask.size(); ++i) {
            Pixel p = cur->color.pixels()[i];
            // An assertion that ends the test keeps one wrong picture from reporting up to 1024
            // failures.
            ASSERT_TRUE(p == 0 || p == 0xFFFFFF);
        }
    }
}

// The text art a picture was drawn from, as the colours each pixel must decode to.
struct ArtPixel {
    Pixel colour;
    // Together with the colour this gives three kinds of pixel: unmasked is opaque, masked black
    // is transparent, masked white inverts the screen.
    bool masked;
};

// The text has legend lines first, then a line reading exactly "pixels", then rows with one
// character per pixel. Rows are joined without their width being checked, and a file that can't be
// opened gives an empty list, so the caller checks the total.
std::vector<ArtPixel> readArt(const std::string& stem) {
    // The sixteen opaque colours, then the two masked kinds. A name not listed here makes at()
    // throw, which fails the test.
    static const std::map<std::string, ArtPixel> kColours{
        {"black", {0x000000, false}}, {"maroon", {0x800000, false}},
        {"green", {0x008000, false}}, {"olive", {0x808000, false}},
        {"navy", {0x000080, false}},  {"purple", {0x800080, false}},
        {"teal", {0x008080, false}},  {"silver", {0xC0C0C0, false}},
        {"grey", {0x808080, false}},  {"red", {0xFF0000, false}},
        {"lime", {0x00FF00, false}},  {"yellow", {0xFFFF00, false}},
        {"blue", {0x0000FF, false}},  {"fuchsia", {0xFF00FF, false}},
        {"aqua", {0x00FFFF, false}},  {"white", {0xFFFFFF, false}},
        {"transparent", {0, true}},   {"inverted", {0xFFFFFF, true}},
    };
    std::ifstream in(std::string(PELLAMOR_SOURCE_DIR) + "/resources/art/" + stem + ".txt");
    std::map<char, ArtPixel> legend;
    std::vector<ArtPixel> pixels;
    bool inPixels = false;
    for (std::string line; std::getline(in, line);) {
        if (inPixels) {
            // A character without a legend line throws too, so a slip in the art can't pass as
            // some default colour.
            for (char c : line) pixels.push_back(legend.at(c));
        } else if (line.rfind("colour ", 0) == 0) {
            // "colour " takes seven characters, so the key is at index 7, a separator at 8 and the
            // name starts at 9: "colour # black" maps '#' to black.
            legend[line[7]] = kColours.at(line.substr(9));
        } else {
            // Until the marker line is met, lines that aren't legend entries are skipped.
            inPixels = line == "pixels";
        }
    }
    return pixels;
}

TEST(ProgramResources, EveryPictureDecodesToItsArt) {
    const struct {
        ResourceOwner owner;
        ResourceType type;
        const char* name;
        const char* art;
    } cases[] = {
        {ResourceOwner::Program, ResourceType::Icon, "0_DOCKICON", "dockicon"},
        {ResourceOwner::Program, ResourceType::Icon, "EXITICON", "exiticon"},
        {ResourceOwner::Program, ResourceType::Icon, "CLOCKICON", "clockicon"},
        {ResourceOwner::Program, ResourceType::Icon, "MAILICON", "mailicon"},
        {ResourceOwner::Program, ResourceType::Icon, "NOMAILICON", "nomailicon"},
        {ResourceOwner::Program, ResourceType::Cursor, "REMOVESLOT", "removeslot"},
        {ResourceOwner::Program, ResourceType::Cursor, "GRABBERCUR", "grabbercur"},
        {ResourceOwner::System, ResourceType::Cursor, IDC_ARROW, "arrow"},
        {ResourceOwner::System, ResourceType::Cursor, IDC_IBEAM, "ibeam"},
        {ResourceOwner::System, ResourceType::Cursor, IDC_WAIT, "wait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.art);
        std::vector<ArtPixel> art = readArt(c.art);
        // Also catches an art file that couldn't be read, and makes sure the art holds one entry
        // for each pixel of a 32 x 32 picture.
        ASSERT_EQ(art.size(), 32u * 32u);
        auto file = Resources().find(c.owner, c.type, ResourceName::from(c.name));
        ASSERT_TRUE(file);
        auto image = decodeIconFile(
            *file, c.type == ResourceType::Icon ? IconFileType::Icon : IconFileType::Cursor);
        ASSERT_TRUE(image);
        for (std::size_t i = 0; i < art.size(); ++i) {
            ASSERT_EQ(image->color.pixels()[i], art[i].colour)
                << "pixel " << i % 32 << "," << i / 32;
            ASSERT_EQ(image->mask[i] != 0, art[i].masked) << "pixel " << i % 32 << "," << i / 32;
        }
    }
}

// The button face, region by region, with its precedence: outline, mitres, dark bevel,
// white bevel, face.
Pixel slotButtonPixel(int x, int y) {
    // Covers coordinates 0 to 37 both ways. The order of the tests below is the precedence, since
    // the regions overlap.
    constexpr Pixel black = 0, white = 0xFFFFFF, dark = 0x808080, light = 0xC0C0C0;
    if (x == 0 || x == 37 || y == 0 || y == 37) return black;
    // These corner pixels also fall inside a bevel, so they're tested first: otherwise (2, 2)
    // would come out white and (35, 35) dark.
    const Point mitres[] = {{1, 1}, {2, 2}, {36, 1}, {35, 2}, {1, 36}, {2, 35}, {35, 35}, {36, 36}};
    for (Point m : mitres) {
        if (m == Point{x, y}) return light;
    }
    bool darkBevel =
        ((y == 35 || y == 36) && x >= 2 && x <= 36) || ((x == 35 || x == 36) && y >= 2 && y <= 36);
    bool whiteBevel =
        ((y == 1 || y == 2) && x >= 1 && x <= 36) || ((x == 1 || x == 2) && y >= 1 && y <= 36);
    // Dark has to come before white where the bands cross: (36, 2) lies in both and is dark, while
    // (35, 1) lies only in the white band.
    if (darkBevel) return dark;
    if (whiteBevel) return white;
    return light;  // the face, x and y 3-34
}

TEST(ProgramResources, SlotButtonIsTheButtonFacePixelForPixel) {
    Bytes file = programResource(ResourceType::Bitmap, "SlotButton");
    ByteReader r(file);
    // The image header follows a 14-byte file header and keeps its bit count 14 bytes in, so the
    // depth is at byte 28.
    EXPECT_EQ(r.u16(14 + 14), 4) << "not 4 bits per pixel";
    std::optional<Bitmap> bmp = decodeBmpFile(file);
    ASSERT_TRUE(bmp);
    ASSERT_EQ(bmp->width(), 38);
    ASSERT_EQ(bmp->height(), 38);
    // The loop trusts slotButtonPixel, so the literal colours after it check the same bitmap at
    // the difficult corners without that helper.
    for (int y = 0; y < 38; ++y) {
        for (int x = 0; x < 38; ++x)
            EXPECT_EQ(bmp->at(x, y), slotButtonPixel(x, y)) << x << "," << y;
    }
    // Where white and dark grey meet, the split runs along the diagonal.
    EXPECT_EQ(bmp->at(35, 1), 0xFFFFFFu);
    EXPECT_EQ(bmp->at(36, 2), 0x808080u);
    EXPECT_EQ(bmp->at(1, 35), 0xFFFFFFu);
    EXPECT_EQ(bmp->at(2, 36), 0x808080u);
    // Mitre pixels take the face colour, not that of either bevel.
    EXPECT_EQ(bmp->at(36, 1), 0xC0C0C0u);
    EXPECT_EQ(bmp->at(2, 2), 0xC0C0C0u);
}

// --- LoadIcon, LoadCursor, DestroyCursor, LoadBitmap ----------------------------------------

class IconApi : public HeadlessPlatformTest {};

TEST_F(IconApi, LoadIconMatchesAnyCaseAndSharesTheHandle) {
    HICON a = LoadIcon(programInstance(), "0_DockIcon");
    ASSERT_NE(a, nullptr);
    // A second load of the same resource returns the handle already given out, whatever the case
    // of the name.
    EXPECT_EQ(LoadIcon(programInstance(), "0_DOCKICON"), a);
    // Resolves the handle in the platform's store, to show that it stands for a decoded picture
    // and isn't merely non-null.
    const IconImage* image = platform_->icons().icon(toValue(a));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->color.width(), 32);
    HICON b = LoadIcon(programInstance(), "nomailicon");
    EXPECT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(platform_->icons().cursor(toValue(a)), nullptr) << "an icon is no cursor";
}

TEST_F(IconApi, MissingNamesAndBadInstancesGiveNoHandle) {
    EXPECT_EQ(LoadIcon(programInstance(), "Pellamor v1.0"), nullptr);
    EXPECT_EQ(LoadIcon(programInstance(), nullptr), nullptr);
    EXPECT_EQ(LoadIcon(nullptr, "0_DOCKICON"), nullptr) << "the platform has no such icon";
    EXPECT_EQ(LoadCursor(programInstance(), "0_DOCKICON"), nullptr) << "an icon is no cursor";
    // Packs the Window kind into the bits from 28 up and sets bit 16, which makes a handle of the
    // wrong kind to pass as an instance.
    HINSTANCE window =
        fromValue<HINSTANCE>(static_cast<HandleValue>(HandleKind::Window) << 28 | 1u << 16);
    EXPECT_EQ(LoadIcon(window, "0_DOCKICON"), nullptr);
    EXPECT_EQ(LoadBitmap(window, "SlotButton"), nullptr);
    // Raw values that name no icon must resolve to null.
    EXPECT_EQ(platform_->icons().icon(0), nullptr);
    EXPECT_EQ(platform_->icons().icon(1), nullptr);
}

// A null instance selects the platform's cursors and the program's instance selects its own;
// neither falls back to the other.
TEST_F(IconApi, SystemCursorsComeWithoutAnInstance) {
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(wait, nullptr);
    EXPECT_NE(arrow, wait);
    EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
    ASSERT_NE(platform_->icons().cursor(toValue(wait)), nullptr);
    EXPECT_EQ(platform_->icons().cursor(toValue(wait))->hotspot, (Point{16, 16}));
    EXPECT_EQ(LoadCursor(programInstance(), IDC_ARROW), nullptr)
        << "the program has no such cursor";
}

TEST_F(IconApi, DestroyingASharedCursorKeepsLaterLoadsWorking) {
    HCURSOR remove = LoadCursor(programInstance(), "RemoveSlot");
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(platform_->icons().cursor(toValue(remove))->hotspot, (Point{16, 16}));
    EXPECT_TRUE(DestroyCursor(remove));
    HCURSOR again = LoadCursor(programInstance(), "REMOVESLOT");
    // Destroying reports success, yet the shared cursor has to stay usable: the next load gives
    // the same handle, and it must still resolve.
    EXPECT_EQ(again, remove);
    ASSERT_NE(platform_->icons().cursor(toValue(again)), nullptr);
    EXPECT_FALSE(DestroyCursor(nullptr));
    // The casts carry an icon's handle past the compiler's type check, so DestroyCursor has to
    // refuse it by its value.
    EXPECT_FALSE(
        DestroyCursor(fromValue<HCURSOR>(toValue(LoadIcon(programInstance(), "EXITICON")))))
        << "an icon handle is no cursor";
}

// Unlike icons and cursors, bitmaps aren't shared: loading one resource twice gives two handles.
TEST_F(IconApi, LoadBitmapGivesANewBitmapOfTheResource) {
    HBITMAP a = LoadBitmap(programInstance(), "SlotButton");
    HBITMAP b = LoadBitmap(programInstance(), "SLOTBUTTON");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b) << "each call makes its own bitmap, which its caller deletes";
    // Reads the pixels back from the GDI store, so the path from resource to bitmap handle is
    // compared with the same drawing rule as the decoder.
    const Bitmap* pixels = platform_->gdi().bitmap(toValue(a));
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(pixels->width(), 38);
    ASSERT_EQ(pixels->height(), 38);
    for (int y = 0; y < 38; ++y) {
        for (int x = 0; x < 38; ++x)
            ASSERT_EQ(pixels->at(x, y), slotButtonPixel(x, y)) << x << "," << y;
    }
    EXPECT_EQ(LoadBitmap(programInstance(), "NoSuchBitmap"), nullptr);
    EXPECT_EQ(LoadBitmap(nullptr, "SlotButton"), nullptr) << "the platform has no bitmaps";
}

}  // namespace
}  // namespace win16
