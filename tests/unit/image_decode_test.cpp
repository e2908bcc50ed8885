/*
 * Builds BMP, icon and cursor files in memory, decodes them and compares the result pixel by pixel
 * with the functions that painted them. Good files cover the depths, row orders and header kinds;
 * broken ones are made by patching bytes of a known good file at fixed offsets, by cutting it
 * short or by random damage. The icon tests also check which image of a file is chosen, how it is
 * scaled to 32 x 32, and how its mask and hot spot come out. Solid entries get a colour of their
 * own where a test must tell which image won.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "bmp_decoder.h"
#include "icon_file.h"
#include "image_fixtures.h"

namespace win16 {
namespace {

using fixtures::Bytes;
using fixtures::DibLayout;

// One entry for each index the depth can store. The step is odd, so no two entries are alike and a
// wrong index shows as a wrong colour; entry 1, for example, is 0x102030 + 0x010305 = 0x112335.
// Meant for depths up to 8, as the callers ensure.
std::vector<std::uint32_t> testPalette(int bpp) {
    std::vector<std::uint32_t> p;
    for (int i = 0; i < (1 << bpp); ++i)
        p.push_back(static_cast<std::uint32_t>(i * 0x010305 + 0x102030) & 0xFFFFFF);
    return p;
}

// Pixel value as stored (index or colour) and the colour it must decode to.
std::uint32_t stored(int bpp, int x, int y) {
    // Neighbours in a row and in a column differ, so a shifted or swapped pixel is noticed. At 4
    // bpp, pixel (12, 6) stores (12 + 18) % 16 = 14.
    if (bpp <= 8) return static_cast<std::uint32_t>(x + 3 * y) % (1u << bpp);
    // Each channel follows a different rule, so exchanged channels or axes cannot pass as correct.
    return rgb(static_cast<unsigned>(x * 17), static_cast<unsigned>(y * 29),
               static_cast<unsigned>(x ^ y));
}
Pixel expected(int bpp, int x, int y) {
    return bpp <= 8 ? testPalette(bpp)[stored(bpp, x, y)] : stored(bpp, x, y);
}

struct BmpCase {
    int bpp;
    bool topDown;
    bool core;
};

class BmpDepths : public testing::TestWithParam<BmpCase> {};

TEST_P(BmpDepths, DecodesEveryPixel) {
    const BmpCase c = GetParam();
    // A width of 13 leaves most depths with a row that does not end on a 4-byte boundary: 13 bits
    // at 1 bpp fill 2 bytes and are padded to 4, and 39 bytes at 24 bpp are padded to 40. A
    // decoder that forgot the padding would drift from the second row on.
    DibLayout s{13,        7,      c.bpp,
                c.topDown, c.core, c.bpp <= 8 ? testPalette(c.bpp) : std::vector<std::uint32_t>{}};
    Bytes file = fixtures::bmpFile(s, [&](int x, int y) { return stored(c.bpp, x, y); });
    std::optional<Bitmap> bmp = decodeBmpFile(file);
    ASSERT_TRUE(bmp);
    ASSERT_EQ(bmp->width(), 13);
    ASSERT_EQ(bmp->height(), 7);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 13; ++x)
            EXPECT_EQ(bmp->at(x, y), expected(c.bpp, x, y)) << x << "," << y;
    }
}

// The core layouts are bottom-up only, because that header's height is unsigned and cannot be
// negated to mean top-down.
INSTANTIATE_TEST_SUITE_P(AllLayouts, BmpDepths,
                         testing::Values(BmpCase{1, false, false}, BmpCase{4, false, false},
                                         BmpCase{8, false, false}, BmpCase{24, false, false},
                                         BmpCase{32, false, false}, BmpCase{1, true, false},
                                         BmpCase{4, true, false}, BmpCase{8, true, false},
                                         BmpCase{24, true, false}, BmpCase{32, true, false},
                                         BmpCase{1, false, true}, BmpCase{4, false, true},
                                         BmpCase{8, false, true}, BmpCase{24, false, true}));

// The file that the refusal tests damage. Its 4 bpp give 16 palette colours, which is why a count
// of 17 is one too many.
Bytes goodBmp() {
    DibLayout s{9, 5, 4, false, false, testPalette(4)};
    return fixtures::bmpFile(s, [](int x, int y) { return stored(4, x, y); });
}

TEST(BmpDecode, RefusesBrokenHeaders) {
    // Offsets into the file: 14 the DIB header, 18 width, 22 height, 26 planes, 28 bpp,
    // 30 compression, 46 colours used; 10 the bits' offset.
    struct Case {
        const char* what;
        // Breaks one rule in a good file. Some values aim at the arithmetic: 0xFFFFFFF0 as a width
        // is -16 when read as signed, and a height of 0x80000000 has no positive counterpart in 32
        // bits. A bits' offset of 20 points into the header that starts at 14.
        std::function<void(Bytes&)> spoil;
    } cases[] = {
        {"not BM", [](Bytes& b) { b[0] = 'X'; }},
        {"two planes", [](Bytes& b) { b[26] = 2; }},
        {"2 bpp", [](Bytes& b) { b[28] = 2; }},
        {"bit fields at 4 bpp", [](Bytes& b) { b[30] = 3; }},
        {"3 bpp", [](Bytes& b) { b[28] = 3; }},
        {"RLE compressed", [](Bytes& b) { b[30] = 2; }},
        {"zero width", [](Bytes& b) { fixtures::set32(b, 18, 0); }},
        {"negative width", [](Bytes& b) { fixtures::set32(b, 18, 0xFFFFFFF0u); }},
        {"huge width", [](Bytes& b) { fixtures::set32(b, 18, 0x7FFFFFFF); }},
        {"huge height", [](Bytes& b) { fixtures::set32(b, 22, 0x7FFFFFFF); }},
        {"most negative height", [](Bytes& b) { fixtures::set32(b, 22, 0x80000000u); }},
        {"more colours than the depth has", [](Bytes& b) { fixtures::set32(b, 46, 17); }},
        {"header size 20", [](Bytes& b) { fixtures::set32(b, 14, 20); }},
        {"header larger than the file", [](Bytes& b) { fixtures::set32(b, 14, 0xFFFFFFF0u); }},
        {"bits beyond the end", [](Bytes& b) { fixtures::set32(b, 10, 0xFFFFFFF0u); }},
        {"bits inside the header", [](Bytes& b) { fixtures::set32(b, 10, 20); }},
    };
    // The unspoiled file has to decode, or the refusals below would prove nothing about the
    // damage.
    ASSERT_TRUE(decodeBmpFile(goodBmp()));
    for (const Case& c : cases) {
        // A fresh copy for each case, so that each refusal has a single cause.
        Bytes b = goodBmp();
        c.spoil(b);
        EXPECT_FALSE(decodeBmpFile(b)) << c.what;
    }
}

TEST(BmpDecode, RefusesEveryCutFile) {
    Bytes full = goodBmp();
    // Runs from the empty file to the one that lacks just its last byte, so a partly present last
    // row is refused rather than filled in.
    for (std::size_t n = 0; n < full.size(); ++n) {
        Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_FALSE(decodeBmpFile(cut)) << n;
    }
}

TEST(BmpDecode, PaletteIndexBeyondUsedColoursReadsBlack) {
    // Two colours are given although 4 bpp can store 16 indices. Pixel x stores index x, so pixels
    // 2 and 3 point past the palette; the file is still accepted.
    DibLayout s{4, 1, 4, false, false, {0xFF0000, 0x00FF00}};
    Bytes file = fixtures::bmpFile(s, [](int x, int) { return static_cast<std::uint32_t>(x); });
    std::optional<Bitmap> bmp = decodeBmpFile(file);
    ASSERT_TRUE(bmp);
    EXPECT_EQ(bmp->at(0, 0), 0xFF0000u);
    EXPECT_EQ(bmp->at(1, 0), 0x00FF00u);
    EXPECT_EQ(bmp->at(2, 0), 0u);
    EXPECT_EQ(bmp->at(3, 0), 0u);
}

TEST(BmpDecode, SixteenBitsAndBitFieldsScaleEachChannel) {
    struct Case {
        const char* what;
        int bpp;
        // Red, green and blue in that order; when empty, 16 bpp means 5-5-5.
        std::vector<std::uint32_t> masks;
        std::uint32_t stored;
        // A channel is scaled to 0..255 and rounded down: in 5-5-5, 0x0200 is green 16 of 31, and
        // 16 * 255 / 31 gives 131. In the 32 bpp case the masks pick 0x56, 0x34 and 0x12 out of
        // 0x12345678, and the byte 0x78 belongs to no channel.
        Pixel expected;
    } cases[] = {
        {"16 bpp 5-5-5", 16, {}, 0x7C00 | 0x0200, rgb(255, 131, 0)},
        {"16 bpp 5-6-5", 16, {0xF800, 0x07E0, 0x001F}, 0x07E0 | 0x001F, rgb(0, 255, 255)},
        {"32 bpp fields",
         32,
         {0x0000FF00, 0x00FF0000, 0xFF000000},
         0x12345678,
         rgb(0x56, 0x34, 0x12)},
    };
    for (const Case& c : cases) {
        DibLayout s{3, 2, c.bpp, true, false, {}, c.masks};
        std::optional<Bitmap> bmp =
            decodeBmpFile(fixtures::bmpFile(s, [&](int, int) { return c.stored; }));
        ASSERT_TRUE(bmp) << c.what;
        EXPECT_EQ(bmp->at(2, 1), c.expected) << c.what;
    }
    // Each of the three masks must have bits, and fields are refused at 24 bpp even with the usual
    // masks.
    DibLayout missingBlue{3, 2, 16, false, false, {}, {0xF800, 0x07E0, 0}};
    EXPECT_FALSE(decodeBmpFile(fixtures::bmpFile(missingBlue, [](int, int) { return 0u; })));
    DibLayout fieldsAt24{3, 2, 24, false, false, {}, {0xFF0000, 0xFF00, 0xFF}};
    EXPECT_FALSE(decodeBmpFile(fixtures::bmpFile(fieldsAt24, [](int, int) { return 0u; })));
}

// --- Icon and cursor files --------------------------------------------------------------

TEST(IconFile, DecodesEveryDepthWithItsMask) {
    for (int bpp : {1, 4, 8, 24, 32}) {
        DibLayout s{32,    32,    bpp,
                    false, false, bpp <= 8 ? testPalette(bpp) : std::vector<std::uint32_t>{}};
        // Steps of five never line up with the eight pixels of a mask byte, so a mask read with
        // its rows or bits reversed does not match.
        auto masked = [](int x, int y) { return (x + y) % 5 == 0; };
        Bytes image = fixtures::iconDib(
            s, [&](int x, int y) { return stored(bpp, x, y); }, masked);
        Bytes file = fixtures::iconFile(1, {{32, 32, bpp, 0, 0, image}});
        std::optional<IconImage> icon = decodeIconFile(file, IconFileType::Icon);
        ASSERT_TRUE(icon) << bpp;
        ASSERT_EQ(icon->mask.size(), 32u * 32u);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // Masked pixels are compared too: a mask that comes from the file's own mask bits
                // leaves the colour below it as stored.
                ASSERT_EQ(icon->color.at(x, y), expected(bpp, x, y))
                    << bpp << ": " << x << "," << y;
                ASSERT_EQ(icon->mask[static_cast<std::size_t>(y * 32 + x)], masked(x, y) ? 1 : 0);
            }
        }
    }
}

// A 32-bit DIB's alpha, and a PNG entry's, make the mask; what they hide reads black.
TEST(IconFile, AlphaMakesTheMaskAndBlackensWhatItHides) {
    struct Case {
        const char* what;
        Bytes image;
        Point opaque;
        Pixel colour;  // at `opaque`
        // A pixel that alpha hides. The DIB's own mask hides nothing, so the 1 expected here can
        // only come from its alpha of 0x10, which counts as transparent although it is not zero.
        Point hidden;
    };
    const Case cases[] = {
        {"32-bit DIB",
         fixtures::iconDib(
             DibLayout{32, 32, 32, false, false, {}},
             [](int x, int) { return x < 16 ? 0xFF123456u : 0x10ABCDEFu; },
             [](int, int) { return false; }),
         {3, 3},
         0x123456u,
         {20, 3}},
        {"PNG",
         fixtures::pngFile(32, 32,
                           [](int x, int y) {
                               // The top four rows are white with alpha 0, so black there shows
                               // that the hidden colour was dropped. Below them blue is x * 8,
                               // which makes 80 at x = 10.
                               return y < 4 ? 0x00FFFFFFu
                                            : 0xFF000000u | static_cast<std::uint32_t>(x * 8);
                           }),
         {10, 10},
         80u,
         {10, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<IconImage> icon = decodeIconFile(
            fixtures::iconFile(1, {{32, 32, 32, 0, 0, c.image}}), IconFileType::Icon);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->color.at(c.opaque.x, c.opaque.y), c.colour);
        EXPECT_EQ(icon->mask[static_cast<std::size_t>(c.opaque.y * 32 + c.opaque.x)], 0);
        EXPECT_EQ(icon->color.at(c.hidden.x, c.hidden.y), 0u);
        EXPECT_EQ(icon->mask[static_cast<std::size_t>(c.hidden.y * 32 + c.hidden.x)], 1);
    }
}

TEST(IconFile, ChoosesExact32WithTheMostColours) {
    // Size goes before depth: the 48 with 32 bpp loses to the 32s, and among those 8 bpp wins. The
    // winner stands in the middle, so taking the first or the last entry would fail.
    Bytes file = fixtures::iconFile(
        1, {fixtures::solidEntry(16, 8, 0x111111), fixtures::solidEntry(32, 4, 0x222222),
            fixtures::solidEntry(32, 8, 0x333333), fixtures::solidEntry(32, 1, 0x444444),
            fixtures::solidEntry(48, 32, 0x555555)});
    std::optional<IconImage> icon = decodeIconFile(file, IconFileType::Icon);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->color.width(), 32);
    EXPECT_EQ(icon->color.at(5, 5), 0x333333u);
}

TEST(IconFile, WithoutA32TakesTheNearestSizeScaled) {
    struct Case {
        std::vector<int> sides;
        std::uint32_t chosen;  // the colour of the entry that must win: 0x10 * side
    } cases[] = {
        {{16, 48}, 0x30},  // equally near: the larger
        {{24, 64}, 0x18},
        {{256, 16}, 0x10},
        {{64}, 0x40},
    };
    for (const Case& c : cases) {
        std::vector<fixtures::IconEntryLayout> entries;
        for (int side : c.sides) {
            // The side itself is the colour, so the 48 is painted 0x30 and the result names its
            // source. Nearness is the distance to 32: 24 is 8 away and beats 64, which is 32 away.
            auto e = fixtures::solidEntry(side, 8, static_cast<std::uint32_t>(side));
            if (side == 256) e.width = e.height = 0;  // the directory writes 256 as 0
            entries.push_back(e);
        }
        std::optional<IconImage> icon =
            decodeIconFile(fixtures::iconFile(1, entries), IconFileType::Icon);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->color.width(), 32);
        EXPECT_EQ(icon->color.height(), 32);
        EXPECT_EQ(icon->mask.size(), 32u * 32u);
        EXPECT_EQ(icon->color.at(31, 31), c.chosen);
    }
}

TEST(IconFile, ScalingKeepsThePictureInPlace) {
    DibLayout s{16, 16, 24, false, false, {}};
    // Three differently coloured areas, so a mirrored or turned picture cannot match.
    auto colour = [](int x, int y) { return x < 8 ? (y < 8 ? 0xFF0000u : 0x00FF00u) : 0x0000FFu; };
    Bytes image = fixtures::iconDib(s, colour, [](int x, int y) { return x == 15 && y == 0; });
    std::optional<IconImage> icon =
        decodeIconFile(fixtures::iconFile(1, {{16, 16, 24, 0, 0, image}}), IconFileType::Icon);
    ASSERT_TRUE(icon);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(icon->color.at(x, y), colour(x / 2, y / 2)) << x << "," << y;
    }
    // Doubling turns the masked source pixel (15, 0) into columns 30 and 31 of rows 0 and 1; row 2
    // already belongs to the next source row.
    EXPECT_EQ(icon->mask[0 * 32 + 30], 1);
    EXPECT_EQ(icon->mask[1 * 32 + 31], 1);
    EXPECT_EQ(icon->mask[2 * 32 + 31], 0);
}

// Makes an image without going through a file, to test scaleIconImage on its own. The colour is
// stored under masked pixels as well, so a test can choose what lies below the mask.
IconImage pictureOf(int side, const std::function<Pixel(int, int)>& colour,
                    const std::function<bool(int, int)>& masked) {
    IconImage image{Bitmap(side, side), std::vector<std::uint8_t>(side * side), {}};
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            image.color.set(x, y, colour(x, y));
            image.mask[static_cast<std::size_t>(y * side + x)] = masked(x, y);
        }
    }
    return image;
}

// Fine lines and small letters must survive as shades: dropping pixels would lose them.
TEST(IconFile, ShrinkingTakesTheMeanOfTheAreaBelowEachPixel) {
    auto none = [](int, int) { return false; };
    // Black lines one pixel wide, every third column of 48: between the samples of 48 -> 32.
    IconImage lines =
        scaleIconImage(pictureOf(
                           48, [](int x, int) { return x % 3 == 2 ? 0u : 0xFFFFFFu; }, none),
                       32);
    ASSERT_EQ(lines.color.width(), 32);
    // Each target pixel covers 1.5 source columns. Pixel 1 spans 1.5 to 3: half of white column 1
    // and all of black column 2, so a third of white remains, 255 / 3 = 0x55. Pixel 0 spans 0 to
    // 1.5 and meets white only.
    for (int x = 0; x < 32; ++x) {
        SCOPED_TRACE(x);
        // Odd columns hold a whole line and half a white pixel, even ones only white.
        EXPECT_EQ(lines.color.at(x, 7), x % 2 ? 0x555555u : 0xFFFFFFu);
        EXPECT_EQ(lines.mask[static_cast<std::size_t>(7 * 32 + x)], 0);
    }

    IconImage checks =
        scaleIconImage(pictureOf(
                           64, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0u; }, none),
                       32);
    // Each target pixel covers two white and two black ones; the mean of 127.5 is rounded up to
    // 0x80.
    for (Pixel p : checks.color.pixels()) ASSERT_EQ(p, 0x808080u) << "one even grey";

    // Transparent on the left third: a pixel mostly over it is masked and black; its
    // neighbour, mostly over red, is red, not darkened by the black below the mask.
    IconImage edge = scaleIconImage(pictureOf(
                                        48, [](int x, int) { return x < 16 ? 0u : 0xFF0000u; },
                                        [](int x, int) { return x < 16; }),
                                    32);
    // Pixel 10 spans source columns 15 to 16.5, of which one is masked and only half a column is
    // not, so it is masked as a whole. Pixel 11 spans 16.5 to 18 and sees red alone.
    for (int y : {0, 13, 31}) {
        EXPECT_EQ(edge.mask[static_cast<std::size_t>(y * 32 + 10)], 1);
        EXPECT_EQ(edge.color.at(10, y), 0u);
        EXPECT_EQ(edge.mask[static_cast<std::size_t>(y * 32 + 11)], 0);
        EXPECT_EQ(edge.color.at(11, y), 0xFF0000u);
    }
}

TEST(IconFile, BrokenOrOversizedPngFallsBackToTheNextImage) {
    Bytes big = fixtures::pngFile(300, 300, [](int, int) { return 0xFF00FF00u; });
    Bytes broken = fixtures::pngFile(32, 32, [](int, int) { return 0xFF00FF00u; });
    broken[broken.size() / 2] ^= 0x5A;  // inside the compressed data
    // In both files the directory calls the PNG a 32 x 32 image of 32 bpp, so it is tried first
    // and must fail while decoding. The grey of the 16 x 16 entry then shows that the next one was
    // taken.
    for (const Bytes& png : {big, broken}) {
        Bytes file =
            fixtures::iconFile(1, {{32, 32, 32, 0, 0, png}, fixtures::solidEntry(16, 4, 0x777777)});
        std::optional<IconImage> icon = decodeIconFile(file, IconFileType::Icon);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->color.at(0, 0), 0x777777u);
    }
}

TEST(IconFile, OnlyTheEightBestImagesAreTried) {
    Bytes broken = fixtures::pngFile(32, 32, [](int, int) { return 0xFF00FF00u; });
    broken[broken.size() / 2] ^= 0x5A;
    for (std::size_t brokenCount : {7u, 8u}) {
        SCOPED_TRACE(brokenCount);
        // The broken images claim the best size and depth, so the good 16 x 16 one ranks last.
        // After seven failures it is the eighth try and serves; after eight it is not reached.
        std::vector<fixtures::IconEntryLayout> entries(brokenCount, {32, 32, 32, 0, 0, broken});
        entries.push_back(fixtures::solidEntry(16, 4, 0x777777));
        std::optional<IconImage> icon =
            decodeIconFile(fixtures::iconFile(1, entries), IconFileType::Icon);
        EXPECT_EQ(icon.has_value(), brokenCount < 8) << "a file of broken images costs 8 decodes";
    }
}

TEST(IconFile, CursorHotSpotComesFromTheDirectoryAndScales) {
    fixtures::IconEntryLayout e32 = fixtures::solidEntry(32, 1, 0xFFFFFF);
    e32.hotX = 7, e32.hotY = 27;
    std::optional<IconImage> cur =
        decodeIconFile(fixtures::iconFile(2, {e32}), IconFileType::Cursor);
    ASSERT_TRUE(cur);
    EXPECT_EQ(cur->hotspot, (Point{7, 27}));

    fixtures::IconEntryLayout e64 = fixtures::solidEntry(64, 1, 0xFFFFFF);
    // The hot spot shrinks with the picture from 64 to 32: 40 becomes 20, and 63 becomes 31, as
    // the half is dropped.
    e64.hotX = 40, e64.hotY = 63;
    cur = decodeIconFile(fixtures::iconFile(2, {e64}), IconFileType::Cursor);
    ASSERT_TRUE(cur);
    EXPECT_EQ(cur->hotspot, (Point{20, 31}));

    // The type in the file has to match the one asked for: a cursor file is no icon, even with a
    // good image in it.
    EXPECT_FALSE(decodeIconFile(fixtures::iconFile(2, {e32}), IconFileType::Icon));
}

// A single entry keeps the offsets fixed: 6 bytes of header and 16 of entry put the image at 22.
Bytes goodIco() {
    return fixtures::iconFile(1, {fixtures::solidEntry(32, 4, 0x808080)});
}

TEST(IconFile, BrokenFilesGiveNoImage) {
    // 6 the first entry: +8 its size, +12 its offset. 22 the image's header: +4 width, +8 height.
    struct Case {
        const char* what;
        // The wrapping case adds 0xFFFFFFF0 and 0x20, which is 0x10 in 32 bits and would seem to
        // lie inside the file. The image's height counts colours and mask together, 64 for a side
        // of 32, so 63 cannot be halved and 600 would mean a side of 300.
        std::function<void(Bytes&)> spoil;
        // Tells a fault in the file's header from one in an image. A directory without entries
        // still reads as a directory, but yields no image.
        bool directoryReadable;
    } cases[] = {
        {"reserved field set", [](Bytes& b) { b[0] = 1; }, false},
        {"type 3", [](Bytes& b) { b[2] = 3; }, false},
        {"no entries", [](Bytes& b) { b[4] = 0; }, true},
        {"image beyond the end", [](Bytes& b) { fixtures::set32(b, 6 + 12, 0x10000); }, true},
        {"offset and size wrap in 32 bits",
         [](Bytes& b) { fixtures::set32(b, 6 + 12, 0xFFFFFFF0u), fixtures::set32(b, 6 + 8, 0x20); },
         true},
        {"size larger than the file", [](Bytes& b) { fixtures::set32(b, 6 + 8, 0x7FFFFFFF); },
         true},
        {"width 257", [](Bytes& b) { fixtures::set32(b, 22 + 4, 257); }, true},
        {"odd height", [](Bytes& b) { fixtures::set32(b, 22 + 8, 63); }, true},
        {"height of 600", [](Bytes& b) { fixtures::set32(b, 22 + 8, 600); }, true},
        {"image header size 0", [](Bytes& b) { fixtures::set32(b, 22, 0); }, true},
        {"AND mask cut off",
         [](Bytes& b) {
             // Four bytes are one mask row of 32 pixels.
             b.resize(b.size() - 4);
             // The entry's size is shortened to match, so the entry still lies within the file and
             // the refusal has to come from the missing mask row.
             fixtures::set32(b, 6 + 8, static_cast<std::uint32_t>(b.size() - 22));
         },
         true},
    };
    for (const Case& c : cases) {
        Bytes b = goodIco();
        c.spoil(b);
        EXPECT_EQ(readIconDirectory(b).has_value(), c.directoryReadable) << c.what;
        EXPECT_FALSE(decodeIconFile(b, IconFileType::Icon)) << c.what;
    }
    // A count beyond the directory: the entries that are there still serve.
    Bytes b = goodIco();
    // A directory of 200 entries would take 6 + 200 * 16 = 3206 bytes; the wrong count alone must
    // not cost the image that is there.
    b[4] = 200;
    EXPECT_TRUE(decodeIconFile(b, IconFileType::Icon));
}

TEST(IconFile, ACutFileGivesNothingOrAnImageThatLiesBeforeTheCut) {
    Bytes full = fixtures::iconFile(
        1, {fixtures::solidEntry(16, 8, 0x1),
            {32, 32, 32, 0, 0, fixtures::pngFile(32, 32, [](int, int) { return 0xFF000000u; })}});
    ASSERT_TRUE(decodeIconFile(full, IconFileType::Icon));
    for (std::size_t n = 0; n < full.size(); ++n) {
        Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        std::optional<IconImage> icon = decodeIconFile(cut, IconFileType::Icon);
        // Cut inside the PNG, the 16 x 16 image before it still serves.
        if (icon) {
            // The PNG is black and the smaller image is 0x1, so a PNG decoded only in part would
            // show up here as 0.
            EXPECT_EQ(icon->color.at(0, 0), 0x1u) << n;
        }
    }
}

TEST(IconFile, RandomDamageNeverGivesAMalformedImage) {
    Bytes good =
        fixtures::iconFile(1, {fixtures::solidEntry(16, 4, 0x1),
                               fixtures::solidEntry(32, 8, 0x2),
                               {32, 32, 32, 0, 0, fixtures::pngFile(32, 32, [](int x, int) {
                                    return 0xFF000000u | static_cast<std::uint32_t>(x);
                                })}});
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 random(12345);
    int decoded = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes b = good;
        int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i)
            b[random() % b.size()] = static_cast<std::uint8_t>(random());
        std::optional<IconImage> icon = decodeIconFile(b, IconFileType::Icon);
        // A refusal is a good outcome; only an image that is handed out must have the full size
        // and a mask entry for each pixel.
        if (!icon) continue;
        ++decoded;
        ASSERT_EQ(icon->color.width(), 32);
        ASSERT_EQ(icon->color.height(), 32);
        ASSERT_EQ(icon->mask.size(), 32u * 32u);
    }
    // Without one decoded image, the checks in the loop would never have run.
    EXPECT_GT(decoded, 0);
}

}  // namespace
}  // namespace win16
