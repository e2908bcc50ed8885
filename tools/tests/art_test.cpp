/*
 * Checks the path from a picture's text through parse() to the three writers. The first tests look
 * at the parsed Picture and at the messages for faulty text; the later ones parse a small picture
 * and inspect the bytes that writeCur(), writeBmp() and writePng() return. Cursor and bitmap bytes
 * are compared at fixed offsets, while the PNG is decoded again with libpng and compared pixel by
 * pixel.
 */
#include "art.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <vector>

#include "image_files.h"

namespace art {
namespace {

// The first row holds each of the four values a cursor pixel can have, and the second is
// transparent throughout, so a mix-up of row order shows in the bits. Two tests depend on this
// layout.
const char* kCursor =
    "# a test cursor\n"
    "kind cursor\n"
    "size 4 2\n"
    "hotspot 3 1\n"
    "colour . transparent\n"
    "colour K black\n"
    "colour W white\n"
    "colour I inverted\n"
    "pixels\n"
    "KW.I\n"
    "....\n";

TEST(Art, ReadsThePictureAndItsLegend) {
    Picture p;
    std::string error;
    ASSERT_TRUE(parse(kCursor, "c.txt", p, error)) << error;
    EXPECT_EQ(p.kind, Kind::Cursor);
    EXPECT_EQ(p.width, 4);
    EXPECT_EQ(p.height, 2);
    EXPECT_EQ(p.hotX, 3);
    EXPECT_EQ(p.hotY, 1);
    // at(x, y) gives a palette index, 0 for black and 15 for white, or one of the two marks
    // kTransparent and kInverted.
    EXPECT_EQ(p.at(0, 0), 0);
    EXPECT_EQ(p.at(1, 0), 15);
    EXPECT_EQ(p.at(2, 0), kTransparent);
    EXPECT_EQ(p.at(3, 0), kInverted);
}

TEST(Art, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"kind icon\nsize 2 1\ncolour K black\npixels\nKKK\n",
         "a.txt:5: row of 3 characters, expected 2"},
        {"kind icon\nsize 2 1\ncolour K black\npixels\nKx\n",
         "a.txt:5: character 'x' not in the legend"},
        {"kind icon\nsize 2 1\ncolour K pink\n", "a.txt:3: unknown colour 'pink'"},
        {"kind icon\nsize 2 2\ncolour K black\npixels\nKK\n",
         "a.txt:5: fewer rows than the size gives"},
        {"kind icon\nhotspot 1 1\nsize 2 2\ncolour K black\npixels\nKK\nKK\n",
         "a.txt:7: only cursors have a hot spot"},
        {"kind bitmap\nsize 1 1\ncolour . transparent\npixels\n.\n",
         "a.txt:5: a bitmap has no transparency"},
        {"kind cursor\nsize 1 1\ncolour R red\npixels\nR\n",
         "a.txt:5: a cursor is black, white, transparent or inverted"},
        {"kind sprite\n", "a.txt:1: unknown kind 'sprite'"},
        {"size 300 2\n", "a.txt:1: expected two numbers from 1 to 256"},
        {"colour K black\ncolour K white\n", "a.txt:2: character 'K' given twice"},
        {"shape round\n", "a.txt:1: unknown line 'shape'"},
    };
    for (const Case& c : cases) {
        Picture p;
        std::string error;
        EXPECT_FALSE(parse(c.text, "a.txt", p, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

// The cursor's one image: 40-byte header, two palette entries, then one 4-byte row of colour
// bits and one of mask bits per picture row, bottom row first.
TEST(Art, CursorBitsFollowTheAndXorRule) {
    Picture p;
    std::string error;
    ASSERT_TRUE(parse(kCursor, "c.txt", p, error));
    Bytes cur = writeCur(p);
    // In all 86 bytes: file header 6, directory entry 16, then the image. Four one-bit pixels need
    // a single byte, but rows are padded to 4.
    ASSERT_EQ(cur.size(), 6u + 16u + 40u + 8u + 2u * 4u + 2u * 4u);
    EXPECT_EQ(cur[2], 2) << "a cursor file";
    // The directory entry starts at byte 6, and in a cursor file its fields at 4 and 6 hold the
    // hot spot, low byte first.
    EXPECT_EQ(cur[6 + 4] | cur[6 + 5] << 8, 3) << "hot spot x";
    EXPECT_EQ(cur[6 + 6] | cur[6 + 7] << 8, 1) << "hot spot y";
    const std::size_t bits = 6 + 16 + 40 + 8;
    // Top row (stored second): K W . I -> colour 0 1 0 1, mask 0 0 1 1.
    EXPECT_EQ(cur[bits + 4], 0b0101'0000);
    EXPECT_EQ(cur[bits + 8 + 4], 0b0011'0000);
    // Bottom row (stored first): all transparent.
    EXPECT_EQ(cur[bits], 0);
    EXPECT_EQ(cur[bits + 8], 0b1111'0000);
}

TEST(Art, BitmapsAreFourBitsPerPixelInTheStandardPalette) {
    Picture p;
    std::string error;
    ASSERT_TRUE(parse(
        "kind bitmap\nsize 3 1\ncolour K black\ncolour S silver\ncolour W white\npixels\nKSW\n",
        "b.txt", p, error));
    Bytes bmp = writeBmp(p);
    // Sixteen palette entries of 4 bytes make the 64; three pixels of 4 bits fill 2 bytes, padded
    // to 4.
    ASSERT_EQ(bmp.size(), 14u + 40u + 64u + 4u);
    EXPECT_EQ(bmp[14 + 14], 4);
    // Palette entries are stored blue, green, red, unused, so + 2 is the red byte of entry 7.
    EXPECT_EQ(bmp[14 + 40 + 7 * 4 + 2], 192) << "entry 7 is light grey";
    // The left pixel of each pair is the high half of the byte: K and S (0 and 7) give 0x07, then
    // W (15) gives 0xF0 with the low half unused.
    EXPECT_EQ(bmp[14 + 40 + 64], 0x07);
    EXPECT_EQ(bmp[14 + 40 + 64 + 1], 0xF0);
}

// A PNG at scale 3: every source pixel a 3 x 3 square of exactly its palette colour (no
// blending at the edges), transparent pixels fully transparent.
TEST(Art, PngIconsAreWholePixelsAtAnyScale) {
    Picture p;
    std::string error;
    ASSERT_TRUE(
        parse("kind icon\nsize 3 2\ncolour . transparent\ncolour R red\ncolour N navy\n"
              "pixels\nR.N\nNR.\n",
              "i.txt", p, error))
        << error;
    Bytes png = writePng(p, 3);
    ASSERT_FALSE(png.empty());
    png_image image{};
    // libpng's simplified reader wants a zeroed struct with the version set before the first call;
    // the format chosen between the two calls makes it convert to 8-bit RGBA.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
    ASSERT_EQ(image.width, 9u);
    ASSERT_EQ(image.height, 6u);
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 9; ++x) {
            const std::uint8_t* px = &rgba[static_cast<std::size_t>(y * 9 + x) * 4];
            // Integer division leads back to the source pixel: x from 3 to 5 gives column 1.
            int c = p.at(x / 3, y / 3);
            if (c == kTransparent) {
                EXPECT_EQ(px[3], 0) << x << "," << y;
                continue;
            }
            const Rgb& want = standardColour(c);
            EXPECT_EQ((std::array<int, 4>{px[0], px[1], px[2], px[3]}),
                      (std::array<int, 4>{want.r, want.g, want.b, 255}))
                << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace art
