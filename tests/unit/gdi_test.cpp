/*
 * Tests drawing in three layers. The painter works on bare bitmaps, with pictures written as rows
 * of characters, and returns the rectangle it touched. The Windows-style calls are then run on
 * memory contexts, where handles, selection and deletion matter as much as pixels. Finally
 * contexts on a real window of a headless screen show that drawing lands in the window's
 * framebuffer and that the touched rectangles are presented on the next idle step. The drag test
 * at the end joins these in one sequence whose order of copies matters.
 */
#include "gdi/gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "backend/backend_choice.h"
#include "core/platform.h"
#include "gdi/painter.h"
#include "headless_backend.h"
#include "kernel/kernel.h"
#include "resource/icons.h"
#include "user/window_manager.h"
#include "win16.h"

namespace win16 {
namespace {

// Small pictures as text: '.' is pixel 0, any other character is a pixel of that value.
Bitmap picture(std::initializer_list<std::string_view> rows) {
    // The width comes from the first row, so at least one row is needed and the others must not be
    // shorter.
    Bitmap b(static_cast<int>(rows.begin()->size()), static_cast<int>(rows.size()));
    int y = 0;
    for (std::string_view row : rows) {
        for (int x = 0; x < b.width(); ++x) {
            b.set(x, y, row[static_cast<std::size_t>(x)] == '.' ? 0 : Pixel(row[x]));
        }
        ++y;
    }
    return b;
}

// The reverse of picture(). Values of 128 and above have no character of their own and show as
// '?', so real colours cannot be told apart in this form.
std::vector<std::string> text(const Bitmap& b) {
    std::vector<std::string> rows;
    for (int y = 0; y < b.height(); ++y) {
        std::string row;
        for (int x = 0; x < b.width(); ++x) {
            Pixel p = b.at(x, y);
            row += p == 0 ? '.' : (p < 128 ? static_cast<char>(p) : '?');
        }
        rows.push_back(row);
    }
    return rows;
}

// The origin is added to the coordinates drawn, while the clip is given in bitmap coordinates. An
// empty list leaves an empty clip, which lets nothing through.
DrawTarget targetOn(Bitmap& b, Point origin, std::vector<Rect> clip) {
    DrawTarget t;
    t.bitmap = &b;
    t.origin = origin;
    for (const Rect& r : clip) t.clip.add(r);
    return t;
}

// --- Painter -------------------------------------------------------------------------------

struct FillCase {
    const char* name;
    Point origin;
    std::vector<Rect> clip;
    Rect rect;
    // The rectangle the painter should return, in bitmap coordinates and after clipping. With
    // several clip rectangles it is the box around all pieces, so it may hold pixels that were not
    // written.
    Rect touched;
    std::vector<std::string> expected;
};

TEST(Painter, FillWritesExactlyTheClippedRectangle) {
    const Rect all{0, 0, 6, 4};
    // In "two overlapping clip rectangles" the pieces {0, 0, 3, 2} and {2, 1, 5, 3} give the box
    // {0, 0, 5, 3}, although pixel (3, 0) stays empty. In "moved by the origin" {0, 0, 2, 1} plus
    // {1, 1} becomes {1, 1, 3, 2}.
    const FillCase cases[] = {
        {"inside", {}, {all}, {1, 1, 3, 3}, {1, 1, 3, 3}, {"......", ".##...", ".##...", "......"}},
        {"over the top-left edge",
         {},
         {all},
         {-2, -1, 2, 2},
         {0, 0, 2, 2},
         {"##....", "##....", "......", "......"}},
        {"over the bottom-right edge",
         {},
         {all},
         {4, 2, 9, 9},
         {4, 2, 6, 4},
         {"......", "......", "....##", "....##"}},
        {"moved by the origin",
         {1, 1},
         {all},
         {0, 0, 2, 1},
         {1, 1, 3, 2},
         {"......", ".##...", "......", "......"}},
        {"two overlapping clip rectangles",
         {},
         {{0, 0, 3, 2}, {2, 1, 5, 3}},
         all,
         {0, 0, 5, 3},
         {"###...", "#####.", "..###.", "......"}},
        {"clip outside the bitmap",
         {},
         {{4, 3, 20, 20}},
         {-5, -5, 50, 50},
         {4, 3, 6, 4},
         {"......", "......", "......", "....##"}},
        {"empty clip", {}, {}, all, {}, {"......", "......", "......", "......"}},
        {"empty rectangle", {}, {all}, {3, 1, 3, 4}, {}, {"......", "......", "......", "......"}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap b(6, 4);
        DrawTarget t = targetOn(b, c.origin, c.clip);
        EXPECT_EQ(Painter(t).fill(c.rect, Pixel('#')), c.touched);
        EXPECT_EQ(text(b), c.expected);
    }
}

TEST(Painter, FillRegionFillsEachRectangleOnce) {
    Bitmap b(6, 3);
    DrawTarget t = targetOn(b, {1, 0}, {{0, 0, 6, 2}});
    Region r;
    r.add({0, 0, 2, 3});
    r.add({3, 0, 4, 1});
    // The origin moves the pieces to {1, 0, 3, 3} and {4, 0, 5, 1}. The clip cuts the first to two
    // rows, and the box around both is {1, 0, 5, 2}.
    EXPECT_EQ(Painter(t).fill(r, Pixel('#')), (Rect{1, 0, 5, 2}));
    EXPECT_EQ(text(b), (std::vector<std::string>{".##.#.", ".##...", "......"}));
}

struct BlitCase {
    const char* name;
    std::vector<Rect> clip;
    // Where the top-left corner of "from" lands, even when that corner lies outside the source.
    // The pixels that do exist keep their distance from it.
    Point to;
    Rect from;
    Rect touched;
    std::vector<std::string> expected;
};

TEST(Painter, BlitCopiesOnlyPixelsInsideSourceAndClip) {
    const Bitmap source = picture({"abc", "def"});
    const Rect all{0, 0, 6, 4};
    // For the source rectangle {-1, -1, 3, 2} drawn at {0, 0}, source pixel (0, 0) lands on (1, 1)
    // and the first row and column stay untouched. In "clipped" the clip is a cross of column 2
    // and row 2, so of "abc" only "b" gets through.
    const BlitCase cases[] = {
        {"whole source inside",
         {all},
         {1, 1},
         {0, 0, 3, 2},
         {1, 1, 4, 3},
         {"......", ".abc..", ".def..", "......"}},
        {"negative destination",
         {all},
         {-1, -1},
         {0, 0, 3, 2},
         {0, 0, 2, 1},
         {"ef....", "......", "......", "......"}},
        {"past the bottom-right edge",
         {all},
         {4, 3},
         {0, 0, 3, 2},
         {4, 3, 6, 4},
         {"......", "......", "......", "....ab"}},
        {"source rectangle partly outside the source",
         {all},
         {0, 0},
         {-1, -1, 3, 2},
         {1, 1, 4, 3},
         {"......", ".abc..", ".def..", "......"}},
        {"source rectangle larger than the source",
         {all},
         {2, 0},
         {1, 0, 9, 9},
         {2, 0, 4, 2},
         {"..bc..", "..ef..", "......", "......"}},
        {"part of the source",
         {all},
         {0, 0},
         {1, 1, 3, 2},
         {0, 0, 2, 1},
         {"ef....", "......", "......", "......"}},
        {"clipped",
         {{2, 0, 3, 4}, {0, 2, 6, 3}},
         {1, 1},
         {0, 0, 3, 2},
         {1, 1, 4, 3},
         {"......", "..b...", ".def..", "......"}},
        {"source outside",
         {all},
         {0, 0},
         {5, 5, 8, 8},
         {},
         {"......", "......", "......", "......"}},
    };
    for (const BlitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap b(6, 4);
        DrawTarget t = targetOn(b, {}, c.clip);
        EXPECT_EQ(Painter(t).blit(c.to, source, c.from), c.touched);
        EXPECT_EQ(text(b), c.expected);
    }
}

TEST(Painter, BlitWithinOneBitmapIsATrueCopy) {
    struct Case {
        const char* name;
        Point to;
        Rect from;
        std::vector<std::string> expected;
    };
    // The cases move in different directions because a plain copy loop breaks in only some of
    // them. Copying "abcd" one to the right from left to right in place would read pixels already
    // overwritten and give "aaaa" instead of "aabc".
    const Case cases[] = {
        {"right", {1, 0}, {0, 0, 3, 3}, {"aabc", "eefg", "iijk"}},
        {"left", {0, 0}, {1, 0, 4, 3}, {"bcdd", "fghh", "jkll"}},
        {"down", {0, 1}, {0, 0, 4, 2}, {"abcd", "abcd", "efgh"}},
        {"up and left", {0, 0}, {1, 1, 4, 3}, {"fghd", "jklh", "ijkl"}},
        {"down and right", {1, 1}, {0, 0, 3, 2}, {"abcd", "eabc", "iefg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap b = picture({"abcd", "efgh", "ijkl"});
        DrawTarget t = targetOn(b, {}, {b.bounds()});
        Painter(t).blit(c.to, b, c.from);
        EXPECT_EQ(text(b), c.expected);
    }
}

TEST(Painter, DrawIconFollowsTheAndXorRule) {
    const Pixel screen = rgb(0x11, 0x22, 0x33);
    struct Case {
        const char* name;
        std::uint8_t mask;
        Pixel color;
        Pixel expected;
    };
    // Mask 0 replaces the screen with the colour; mask 1 XORs the colour into it. White therefore
    // inverts, 0x11 to 0xEE, black changes nothing, and 0x11 XOR 0x10 leaves 0x01.
    const Case cases[] = {
        {"opaque colour", 0, rgb(200, 0, 0), rgb(200, 0, 0)},
        {"opaque black", 0, 0, 0},
        {"transparent (mask 1, black)", 1, 0, screen},
        {"inverting (mask 1, white)", 1, rgb(255, 255, 255), rgb(0xEE, 0xDD, 0xCC)},
        {"mask 1 with a colour XORs", 1, rgb(0x10, 0x20, 0x30), rgb(0x01, 0x02, 0x03)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap b(3, 3, screen);
        // Two overlapping clip rectangles: an XOR applied twice would undo itself.
        DrawTarget t = targetOn(b, {}, {{0, 0, 3, 3}, {1, 1, 3, 3}});
        // The mask holds one byte per pixel, so a picture of 2 by 2 needs four entries.
        IconImage icon{Bitmap(2, 2, c.color), std::vector<std::uint8_t>(4, c.mask), {}};
        EXPECT_EQ(Painter(t).drawIcon({1, 1}, icon), (Rect{1, 1, 3, 3}));
        // Both pixels checked lie inside both clip rectangles, where a second XOR would show.
        EXPECT_EQ(b.at(2, 2), c.expected);
        EXPECT_EQ(b.at(1, 1), c.expected);
        EXPECT_EQ(b.at(0, 0), screen);
    }
}

TEST(Painter, DrawIconIsClippedAndRejectsABadMask) {
    Bitmap b(4, 4);
    DrawTarget t = targetOn(b, {}, {{0, 0, 4, 2}});
    // At {-1, 1} only the right column is on the bitmap, and the clip ends after row 1, so "b"
    // alone is drawn. Its mask is 1, but XOR with the empty pixel still gives "b".
    IconImage icon{picture({"ab", "cd"}), {0, 1, 0, 0}, {}};
    EXPECT_EQ(Painter(t).drawIcon({-1, 1}, icon), (Rect{0, 1, 1, 2}));
    EXPECT_EQ(text(b), (std::vector<std::string>{"....", "b...", "....", "...."}));

    IconImage cut{Bitmap(2, 2, 5), {0, 0, 0}, {}};  // mask shorter than the picture
    // Three mask entries cannot describe four pixels, so the icon is refused as a whole and the
    // returned rectangle is empty.
    EXPECT_EQ(Painter(t).drawIcon({0, 0}, cut), Rect{});
}

TEST(Painter, CoverageBlendsTowardsTheColour) {
    Bitmap b(3, 1, rgb(0, 0, 0));
    DrawTarget t = targetOn(b, {}, {b.bounds()});
    const std::uint8_t coverage[] = {0, 128, 255};
    // Coverage 128 of 255 from black to white gives 128. The returned box also includes the first
    // pixel, whose coverage of 0 left it unchanged.
    EXPECT_EQ(Painter(t).drawCoverage({0, 0}, {3, 1}, coverage, 3, rgb(255, 255, 255)),
              (Rect{0, 0, 3, 1}));  // the box it covered
    EXPECT_EQ(b.at(0, 0), rgb(0, 0, 0));
    EXPECT_EQ(b.at(1, 0), rgb(128, 128, 128));
    EXPECT_EQ(b.at(2, 0), rgb(255, 255, 255));
}

// --- The GDI calls ---------------------------------------------------------------------------

class GdiCalls : public ::testing::Test {
  protected:
    // Memory contexts need no screen, so the platform runs without a backend. It has to be
    // declared before gdi, which is a reference into it and is initialised after it.
    Platform platform{Settings{}, std::unique_ptr<Backend>{}};
    Gdi& gdi = platform.gdi();

    HDC memoryDc() { return CreateCompatibleDC(nullptr); }
    // Creating a bitmap needs a live context as a model, since a bad one gives null, so each call
    // makes one.
    HBITMAP bitmap(int w, int h) { return CreateCompatibleBitmap(memoryDc(), w, h); }
    // The handle must be live, because the looked-up pointer is dereferenced without a check.
    const Bitmap& pixels(HBITMAP h) { return *gdi.bitmap(toValue(h)); }
    HBITMAP addPicture(std::initializer_list<std::string_view> rows) {
        return fromValue<HBITMAP>(gdi.addBitmap(picture(rows)));
    }
};

TEST_F(GdiCalls, StockBrushesHaveTheirColoursAndSurviveDeletion) {
    const Pixel expected[] = {rgb(255, 255, 255), rgb(192, 192, 192), rgb(128, 128, 128),
                              rgb(64, 64, 64), rgb(0, 0, 0)};
    // The stock numbers run from WHITE_BRUSH to BLACK_BRUSH without a gap and index the table
    // above directly.
    for (int i = WHITE_BRUSH; i <= BLACK_BRUSH; ++i) {
        HGDIOBJ brush = GetStockObject(i);
        EXPECT_EQ(gdi.brushColor(toValue(brush)), expected[i]);
        // Deleting a stock object reports success but does nothing: colour and handle are the same
        // afterwards.
        EXPECT_TRUE(DeleteObject(brush));
        EXPECT_EQ(gdi.brushColor(toValue(brush)), expected[i]);
        EXPECT_EQ(GetStockObject(i), brush);
    }
    EXPECT_EQ(GetStockObject(5), nullptr);
    EXPECT_EQ(GetStockObject(-1), nullptr);
}

TEST_F(GdiCalls, MemoryContextStartsWithTheOneByOneDefaultBitmap) {
    HDC dc = memoryDc();
    ASSERT_NE(dc, nullptr);
    HBITMAP mine = bitmap(38, 38);
    // SelectObject returns what was selected before, which is the way to get hold of the default
    // bitmap.
    HGDIOBJ def = SelectObject(dc, mine);
    ASSERT_NE(def, nullptr);
    BITMAP bm{};
    ASSERT_EQ(GetObject(def, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmHeight, 1);
    EXPECT_EQ(SelectObject(dc, def), mine);  // selecting back returns ours
    EXPECT_TRUE(DeleteObject(def));          // the default is a stock object
    EXPECT_EQ(SelectObject(dc, mine), def);

    // The default bitmap may sit in many contexts at once; drawing into it is discarded.
    HDC other = memoryDc();
    RECT all{0, 0, 1, 1};
    // The fill reports success even though the shared default bitmap stays black.
    EXPECT_TRUE(FillRect(other, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
    EXPECT_EQ(gdi.bitmap(toValue(def))->at(0, 0), rgb(0, 0, 0));
}

TEST_F(GdiCalls, ABitmapIsSelectedIntoOneContextAtATime) {
    HDC first = memoryDc(), second = memoryDc();
    HBITMAP bm = bitmap(4, 4);
    ASSERT_NE(SelectObject(first, bm), nullptr);
    // A bitmap already held by another context is refused with null, and the first context keeps
    // it.
    EXPECT_EQ(SelectObject(second, bm), nullptr);
    EXPECT_EQ(SelectObject(first, bm), bm);  // again into the same one: fine
    EXPECT_FALSE(DeleteObject(bm));          // still selected

    EXPECT_TRUE(DeleteDC(first));  // ends the selection, the bitmap lives
    EXPECT_FALSE(DeleteDC(first));
    ASSERT_NE(gdi.bitmap(toValue(bm)), nullptr);
    EXPECT_NE(SelectObject(second, bm), nullptr);
    EXPECT_TRUE(DeleteDC(second));
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_FALSE(DeleteObject(bm));
}

TEST_F(GdiCalls, StaleAndForeignHandlesFail) {
    HDC dc = memoryDc();
    HBITMAP bm = bitmap(2, 2);
    HGDIOBJ brush = GetStockObject(GRAY_BRUSH);
    ASSERT_TRUE(DeleteObject(bm));
    HBITMAP reused = bitmap(2, 2);  // takes the freed slot with a new generation
    BITMAP info{};
    // The slot is in use again, but the old handle carries the old generation and must not reach
    // the new bitmap.
    EXPECT_EQ(GetObject(bm, sizeof info, &info), 0);
    EXPECT_EQ(SelectObject(dc, bm), nullptr);
    EXPECT_NE(GetObject(reused, sizeof info, &info), 0);

    EXPECT_EQ(GetObject(brush, sizeof info, &info), 0);  // not a bitmap
    // From here on live handles of the wrong kind are used: a context as an object, a bitmap as a
    // context. Being alive is not enough, since each call also checks the kind.
    EXPECT_EQ(SelectObject(dc, fromValue<HGDIOBJ>(toValue(dc))), nullptr);
    EXPECT_EQ(SelectObject(fromValue<HDC>(toValue(reused)), brush), nullptr);
    EXPECT_FALSE(DeleteObject(fromValue<HGDIOBJ>(toValue(dc))));
    EXPECT_EQ(CreateCompatibleDC(fromValue<HDC>(toValue(reused))), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(fromValue<HDC>(0x30001234), 2, 2), nullptr);

    ASSERT_TRUE(DeleteDC(dc));
    EXPECT_EQ(SelectObject(dc, reused), nullptr);
    EXPECT_EQ(GetMapMode(dc), 0);
    RECT r{0, 0, 1, 1};
    EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(brush)), 0);
    EXPECT_FALSE(BitBlt(memoryDc(), 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(ReleaseDC(nullptr, memoryDc()), 0);  // a memory context is not released
}

// A freed context's record serves the next context: the new one starts afresh, and the old
// handle stays dead.
TEST_F(GdiCalls, AContextMadeFromAFreedRecordStartsAfresh) {
    HDC old = memoryDc();
    HBITMAP bm = bitmap(4, 4);
    SelectObject(old, bm);
    // Bitmap, brush and map mode are all moved away from their defaults, so anything carried over
    // into the next context would show.
    SelectObject(old, GetStockObject(BLACK_BRUSH));
    SetMapMode(old, 8);  // remembered, maps like MM_TEXT
    ASSERT_TRUE(DeleteDC(old));

    HDC next = memoryDc();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, old);
    EXPECT_EQ(GetMapMode(next), MM_TEXT);
    // The brush handed back is the one the new context began with: white, not the black left in
    // the old one.
    EXPECT_EQ(SelectObject(next, GetStockObject(GRAY_BRUSH)), GetStockObject(WHITE_BRUSH));
    HGDIOBJ def = SelectObject(next, bm);
    BITMAP info{};
    ASSERT_EQ(GetObject(def, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 1) << "the new context holds the default bitmap, not the old one's";
    EXPECT_EQ(GetMapMode(old), 0);
    EXPECT_FALSE(DeleteDC(old));
    EXPECT_TRUE(DeleteDC(next));
    EXPECT_TRUE(DeleteObject(bm));
}

TEST_F(GdiCalls, SelectingABrushReturnsThePreviousOne) {
    HDC dc = memoryDc();
    HGDIOBJ gray = GetStockObject(GRAY_BRUSH);
    HGDIOBJ first = SelectObject(dc, gray);
    EXPECT_EQ(first, GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, first), gray);

    // An own brush is needed here, because stock brushes accept deletion at any time and could not
    // show the refusal while selected.
    HBRUSH own = fromValue<HBRUSH>(gdi.addBrush(rgb(1, 2, 3)));
    SelectObject(dc, own);
    EXPECT_FALSE(DeleteObject(own));  // selected
    SelectObject(dc, first);
    EXPECT_TRUE(DeleteObject(own));
}

TEST_F(GdiCalls, GetObjectDescribesABitmapAndChecksTheSize) {
    HBITMAP bm = bitmap(38, 20);
    BITMAP info{};
    ASSERT_EQ(GetObject(bm, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 38);
    EXPECT_EQ(info.bmHeight, 20);
    // Four bytes per pixel, so a row of 38 takes 152 bytes.
    EXPECT_EQ(info.bmWidthBytes, 38 * 4);
    EXPECT_EQ(info.bmPlanes, 1);
    EXPECT_EQ(info.bmBitsPixel, 32);

    BITMAP untouched{};
    untouched.bmWidth = 7;
    // A buffer one byte too small makes the call fail without writing; the 7 set above must
    // survive.
    EXPECT_EQ(GetObject(bm, sizeof untouched - 1, &untouched), 0);
    EXPECT_EQ(untouched.bmWidth, 7);
    // A null buffer asks for the size needed instead of a description.
    EXPECT_EQ(GetObject(bm, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
}

TEST_F(GdiCalls, CompatibleBitmapsAreBlackAndSizesAreChecked) {
    HBITMAP bm = bitmap(3, 2);
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(pixels(bm), Bitmap(3, 2, rgb(0, 0, 0)));
    HDC dc = memoryDc();
    // Besides zero and negative sides, one side alone can be too long, and two sides can be too
    // large together: 16384 by 16384 pixels of four bytes would take 1 GiB.
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-1, 5}, {100000, 1}, {16384, 16384}}) {
        EXPECT_EQ(CreateCompatibleBitmap(dc, w, h), nullptr) << w << " x " << h;
    }
}

TEST_F(GdiCalls, MapModeIsRememberedAndPointsStayInPixels) {
    HDC dc = memoryDc();
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    EXPECT_EQ(SetMapMode(dc, 8), MM_TEXT);
    EXPECT_EQ(GetMapMode(dc), 8);
    // Modes 0 and 9 lie outside the accepted range. The 0 returned means failure, and mode 8 stays
    // set.
    EXPECT_EQ(SetMapMode(dc, 0), 0);
    EXPECT_EQ(SetMapMode(dc, 9), 0);
    EXPECT_EQ(GetMapMode(dc), 8);

    POINT pts[2] = {{38, 38}, {-3, 7}};
    // Mode 8 is still selected, yet the points come back unchanged, negative ones included.
    EXPECT_TRUE(DPtoLP(dc, pts, 2));
    EXPECT_EQ(pts[0].x, 38);
    EXPECT_EQ(pts[1].x, -3);
    EXPECT_EQ(pts[1].y, 7);
    EXPECT_FALSE(DPtoLP(dc, nullptr, 1));
    EXPECT_FALSE(DPtoLP(nullptr, pts, 1));
}

TEST_F(GdiCalls, BitBltBetweenMemoryContexts) {
    HDC src = memoryDc(), dst = memoryDc();
    HBITMAP from = addPicture({"ab", "cd"});
    HBITMAP to = addPicture({"....", "....", "...."});
    SelectObject(src, from);
    SelectObject(dst, to);
    EXPECT_TRUE(BitBlt(dst, 1, 1, 3, 3, src, 0, 0, SRCCOPY));  // larger than the source
    EXPECT_EQ(text(pixels(to)), (std::vector<std::string>{"....", ".ab.", ".cd."}));
    // Only 3 by 2 pixels exist from (1, 1) on, so just that part moves to the corner. The last row
    // and the last column keep what they had.
    EXPECT_TRUE(BitBlt(dst, 0, 0, 4, 3, dst, 1, 1, SRCCOPY));  // overlapping, one bitmap
    EXPECT_EQ(text(pixels(to)), (std::vector<std::string>{"ab..", "cd..", ".cd."}));

    EXPECT_FALSE(BitBlt(dst, 0, 0, 2, 2, src, 0, 0, 0x00EE0086));  // only SRCCOPY
    // A negative width is refused rather than drawn mirrored, and the picture below is unchanged.
    EXPECT_FALSE(BitBlt(dst, 0, 0, -2, 2, src, 0, 0, SRCCOPY));
    EXPECT_EQ(text(pixels(to)), (std::vector<std::string>{"ab..", "cd..", ".cd."}));
}

TEST_F(GdiCalls, FillRectUsesTheBrushColour) {
    HDC dc = memoryDc();
    HBITMAP bm = bitmap(4, 2);
    SelectObject(dc, bm);
    // The right edge is exclusive, so columns 1 and 2 are filled. The bottom of 5 is cut to the
    // bitmap's two rows.
    RECT r{1, 0, 3, 5};
    EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))), 1);
    EXPECT_EQ(pixels(bm).at(0, 0), rgb(0, 0, 0));
    EXPECT_EQ(pixels(bm).at(1, 1), rgb(192, 192, 192));
    EXPECT_EQ(pixels(bm).at(2, 0), rgb(192, 192, 192));
    EXPECT_EQ(pixels(bm).at(3, 1), rgb(0, 0, 0));
    EXPECT_EQ(FillRect(dc, &r, fromValue<HBRUSH>(toValue(bm))), 0);  // not a brush
    EXPECT_EQ(FillRect(dc, nullptr, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
}

TEST_F(GdiCalls, CoordinatesFarOutsideIntRangeDrawWhatIsVisible) {
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    HDC dc = memoryDc();
    HBITMAP bm = bitmap(3, 2);
    SelectObject(dc, bm);
    // The width of this rectangle does not fit in an int, so it must be clipped without first
    // computing right minus left in that type.
    RECT everything{kMin, kMin, kMax, kMax};
    EXPECT_TRUE(FillRect(dc, &everything, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
    EXPECT_EQ(pixels(bm), Bitmap(3, 2, rgb(255, 255, 255)));

    HDC src = memoryDc();
    SelectObject(src, addPicture({"ab", "cd"}));
    // The far edge, kMax + kMax, would overflow an int. Nothing is visible, which still counts as
    // success.
    EXPECT_TRUE(BitBlt(dc, kMax, kMax, kMax, kMax, src, 0, 0, SRCCOPY));
    // Here the source runs from kMin to -1 and ends just before the bitmap, so no pixel is copied.
    EXPECT_TRUE(BitBlt(dc, 0, 0, kMax, kMax, src, kMin, kMin, SRCCOPY));
    EXPECT_TRUE(BitBlt(dc, kMin, 0, kMax, kMax, src, kMin, 0, SRCCOPY));
    EXPECT_EQ(pixels(bm), Bitmap(3, 2, rgb(255, 255, 255)));
    EXPECT_TRUE(BitBlt(dc, 1, 0, kMax, kMax, src, 0, 0, SRCCOPY));  // cut to the source
    // Column 0 is still white and would show as '?', so only the two copied columns are compared.
    EXPECT_EQ(text(pixels(bm))[1].substr(1), "cd");
    IconImage icon{Bitmap(2, 2, 5), std::vector<std::uint8_t>(4), {}};
    EXPECT_TRUE(gdi.drawIconImage(toValue(dc), {kMax, kMin}, icon));
}

TEST_F(GdiCalls, DrawIconNeedsALiveIconAndContext) {
    HDC dc = memoryDc();
    HBITMAP bm = bitmap(4, 4);
    SelectObject(dc, bm);
    EXPECT_FALSE(DrawIcon(dc, 0, 0, nullptr));
    EXPECT_FALSE(DrawIcon(dc, 0, 0, fromValue<HICON>(1)));
    // Entry 0 covers (1, 1) and is opaque; entry 1 covers (2, 1) and XORs with the black bitmap.
    // Both ways give the same colour here.
    IconImage icon{Bitmap(2, 2, rgb(9, 9, 9)), std::vector<std::uint8_t>{0, 1, 1, 0}, {}};
    EXPECT_TRUE(gdi.drawIconImage(toValue(dc), {1, 1}, icon));
    EXPECT_EQ(pixels(bm).at(1, 1), rgb(9, 9, 9));
    EXPECT_EQ(pixels(bm).at(2, 1), rgb(9, 9, 9));  // black XOR colour
    EXPECT_EQ(pixels(bm).at(0, 0), rgb(0, 0, 0));
    EXPECT_FALSE(gdi.drawIconImage(toValue(bm), {1, 1}, icon));
}

TEST_F(GdiCalls, DrawIconDrawsALoadedIconByItsMask) {
    HINSTANCE instance = fromValue<HINSTANCE>(platform.kernel().programInstance());
    HICON icon = LoadIcon(instance, "MAILICON");
    const IconImage* image = platform.icons().icon(toValue(icon));
    ASSERT_NE(image, nullptr);
    // The icon must have both opaque and see-through pixels, or the loop below would check only
    // one half of the rule.
    ASSERT_NE(std::count(image->mask.begin(), image->mask.end(), 1), 0);  // both halves
    ASSERT_NE(std::count(image->mask.begin(), image->mask.end(), 0), 0);
    const Pixel screen = rgb(0x40, 0x80, 0xC0);
    HDC dc = memoryDc();
    HBITMAP bm = fromValue<HBITMAP>(gdi.addBitmap(Bitmap(40, 40, screen)));
    SelectObject(dc, bm);
    ASSERT_TRUE(DrawIcon(dc, 5, 6, icon));
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            int ix = x - 5, iy = y - 6;
            Pixel want = screen;
            // The bounds are tested before the mask is indexed; a pixel outside the icon must keep
            // the screen colour.
            if (ix >= 0 && iy >= 0 && ix < image->color.width() && iy < image->color.height()) {
                Pixel c = image->color.at(ix, iy);
                bool through =
                    image->mask[static_cast<std::size_t>(iy * image->color.width() + ix)];
                want = through ? (screen ^ c) : c;
            }
            ASSERT_EQ(pixels(bm).at(x, y), want) << x << "," << y;
        }
    }
}

// The button-face copy the dock makes: a fresh memory context per call, the mapping mode
// copied, the size from GetObject, and the context deleted with the bitmap still selected.
void drawBitmap(HDC hdc, HBITMAP hBitmap, int xStart, int yStart) {
    HDC hdcMem = CreateCompatibleDC(hdc);
    // Works only while no other context holds the bitmap. Otherwise nothing is selected, and the
    // copy below would read the default bitmap.
    SelectObject(hdcMem, hBitmap);
    SetMapMode(hdcMem, GetMapMode(hdc));
    BITMAP bm;
    GetObject(hBitmap, sizeof(BITMAP), &bm);
    POINT ptSize{bm.bmWidth, bm.bmHeight};
    DPtoLP(hdc, &ptSize, 1);
    POINT ptOrg{0, 0};
    DPtoLP(hdcMem, &ptOrg, 1);
    BitBlt(hdc, xStart, yStart, ptSize.x, ptSize.y, hdcMem, ptOrg.x, ptOrg.y, SRCCOPY);
    // Ending the context also ends the selection, which frees the bitmap for the next call and for
    // DeleteObject.
    DeleteDC(hdcMem);
}

TEST_F(GdiCalls, DrawBitmapSequenceChangesExactlyTheFaceSquare) {
    Bitmap face(38, 38, rgb(192, 192, 192));
    HBITMAP hBlank = fromValue<HBITMAP>(gdi.addBitmap(face));
    HDC screen = memoryDc();
    HBITMAP under = bitmap(100, 60);
    SelectObject(screen, under);
    drawBitmap(screen, hBlank, 40, 10);
    drawBitmap(screen, hBlank, 40, 10);  // the face is free again after each call
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 100; ++x) {
            // 38 pixels starting at 40 and at 10 end at 77 and 47, both inclusive here.
            bool inside = x >= 40 && x <= 77 && y >= 10 && y <= 47;
            ASSERT_EQ(pixels(under).at(x, y), inside ? rgb(192, 192, 192) : 0) << x << "," << y;
        }
    }
    // Succeeds only if both calls let go of the bitmap, since one still selected cannot be
    // deleted.
    EXPECT_TRUE(DeleteObject(hBlank));
}

// --- Window contexts ---------------------------------------------------------------------

LRESULT plainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A bordered pop-up window at (10, 20), 120 × 40 outside, on a headless screen.
class WindowDcs : public ::testing::Test {
  protected:
    WindowDcs() {
        std::string error;
        auto b = HeadlessBackend::create(headlessOptions(Settings{}), error);
        // The platform takes over ownership on the next line, so the raw pointer has to be taken
        // first. It is valid for as long as the platform lives.
        backend = b.get();
        platform.emplace(Settings{}, std::move(b));
        WNDCLASS wc{};
        wc.lpfnWndProc = plainProc;
        wc.lpszClassName = "GdiTest";
        RegisterClass(&wc);
        hwnd = CreateWindow("GdiTest", "gdi", WS_POPUP | WS_BORDER | WS_VISIBLE, 10, 20, 120, 40,
                            nullptr, nullptr, nullptr, nullptr);
        // Creating and showing the window already causes drawing; settling here keeps it out of
        // each test's statistics.
        settle();
    }

    // Presents what was drawn and forgets the statistics.
    void settle() {
        // Pending drawing has to be presented before the reset, or it would be counted in the next
        // measurement.
        platform->onIdle();
        backend->resetPresented();
    }
    Bitmap& framebuffer() { return platform->windows().find(toValue(hwnd))->framebuffer; }
    // Drawing only marks rectangles. The idle step hands them to the backend, so it must run
    // before the statistics are read.
    std::vector<std::pair<SurfaceId, Rect>> presentedRects() {
        platform->onIdle();
        return backend->presented().rects;
    }
    HBRUSH brush(int stock) { return static_cast<HBRUSH>(GetStockObject(stock)); }

    HeadlessBackend* backend = nullptr;
    // Optional because the backend has to be created in the constructor body before the platform
    // can be built from it.
    std::optional<Platform> platform;
    HWND hwnd = nullptr;
};

TEST_F(WindowDcs, WholeWindowContextStartsAtTheOuterCornerAndClientOneInside) {
    ASSERT_NE(hwnd, nullptr);
    HDC whole = GetWindowDC(hwnd), client = GetDC(hwnd);
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(client, nullptr);
    // Far larger than the window, so the clip alone decides what changes. The client area is 118
    // by 38 and begins at (1, 1), so its last pixel is (118, 38) of the framebuffer.
    RECT huge{-50, -50, 500, 500};
    EXPECT_TRUE(FillRect(client, &huge, brush(GRAY_BRUSH)));
    EXPECT_EQ(framebuffer().at(0, 0), rgb(0, 0, 0));  // the border stays
    EXPECT_EQ(framebuffer().at(1, 1), rgb(128, 128, 128));
    EXPECT_EQ(framebuffer().at(118, 38), rgb(128, 128, 128));
    EXPECT_EQ(framebuffer().at(119, 39), rgb(0, 0, 0));

    RECT corner{0, 0, 1, 1};
    EXPECT_TRUE(FillRect(whole, &corner, brush(WHITE_BRUSH)));
    EXPECT_EQ(framebuffer().at(0, 0), rgb(255, 255, 255));
    // The same rectangle as for the whole window, but from the client's origin it lands on (1, 1).
    EXPECT_TRUE(FillRect(client, &corner, brush(DKGRAY_BRUSH)));
    EXPECT_EQ(framebuffer().at(1, 1), rgb(64, 64, 64));

    EXPECT_EQ(ReleaseDC(hwnd, whole), 1);
    EXPECT_EQ(ReleaseDC(hwnd, whole), 0);  // stale now
    EXPECT_FALSE(FillRect(whole, &corner, brush(WHITE_BRUSH)));
    EXPECT_FALSE(DeleteDC(client));  // window contexts are released, not deleted
    // Giving the wrong window fails and leaves the context alive, as the successful release on the
    // next line shows.
    EXPECT_EQ(ReleaseDC(nullptr, client), 0);
    EXPECT_EQ(ReleaseDC(hwnd, client), 1);
}

TEST_F(WindowDcs, EachDrawingCallReportsExactlyTheTouchedPixels) {
    HDC whole = GetWindowDC(hwnd);
    // Cut to the window of 120 by 40, this becomes {0, 30, 20, 40}, and the report must hold the
    // cut rectangle, not the one asked for.
    RECT r{-5, 30, 20, 60};
    FillRect(whole, &r, brush(WHITE_BRUSH));
    EXPECT_EQ(presentedRects(),
              (std::vector<std::pair<SurfaceId, Rect>>{{toValue(hwnd), Rect{0, 30, 20, 40}}}));
    settle();

    HDC mem = CreateCompatibleDC(whole);
    SelectObject(mem, CreateCompatibleBitmap(whole, 38, 38));
    EXPECT_TRUE(BitBlt(whole, 100, -10, 38, 38, mem, 0, 0, SRCCOPY));
    IconImage icon{Bitmap(32, 32, rgb(1, 2, 3)), std::vector<std::uint8_t>(32 * 32), {}};
    EXPECT_TRUE(platform->gdi().drawIconImage(toValue(whole), {3, 3}, icon));
    // The copy at (100, -10) is cut to {100, 0, 120, 28} and the icon covers {3, 3, 35, 35}. The
    // two stay separate instead of growing into one box around both.
    EXPECT_EQ(presentedRects(),
              (std::vector<std::pair<SurfaceId, Rect>>{{toValue(hwnd), Rect{100, 0, 120, 28}},
                                                       {toValue(hwnd), Rect{3, 3, 35, 35}}}));
    settle();
    EXPECT_TRUE(BitBlt(mem, 0, 0, 38, 38, whole, 0, 0, SRCCOPY));  // reading shows nothing
    EXPECT_TRUE(presentedRects().empty());
    ReleaseDC(hwnd, whole);
}

TEST_F(WindowDcs, ReadingAWindowStopsAtItsEdge) {
    HDC client = GetDC(hwnd);
    RECT all{0, 0, 118, 38};
    FillRect(client, &all, brush(LTGRAY_BRUSH));
    HDC mem = CreateCompatibleDC(client);
    HBITMAP under = CreateCompatibleBitmap(client, 38, 38);
    SelectObject(mem, under);
    RECT white{0, 0, 38, 38};
    FillRect(mem, &white, brush(WHITE_BRUSH));
    // The square hangs 19 pixels over the client's left and top edges.
    EXPECT_TRUE(BitBlt(mem, 0, 0, 38, 38, client, -19, -19, SRCCOPY));
    const Bitmap& got = *platform->gdi().bitmap(toValue(under));
    // Pixel (18, 18) would read client (-1, -1). The framebuffer has a border pixel there, but the
    // client context must not reach it, so the white stays.
    EXPECT_EQ(got.at(18, 18), rgb(255, 255, 255));  // outside the client: not written
    EXPECT_EQ(got.at(19, 18), rgb(255, 255, 255));
    EXPECT_EQ(got.at(19, 19), rgb(192, 192, 192));
    EXPECT_EQ(got.at(37, 37), rgb(192, 192, 192));
    ReleaseDC(hwnd, client);
}

TEST_F(WindowDcs, AReleasedWindowContextStaysDeadWhenItsRecordIsReused) {
    HDC first = GetWindowDC(hwnd);
    ASSERT_TRUE(ReleaseDC(hwnd, first));
    HDC memory = CreateCompatibleDC(nullptr);  // takes the freed record
    HDC second = GetWindowDC(hwnd);
    ASSERT_NE(memory, nullptr);
    ASSERT_NE(second, nullptr);
    // The new context may sit in the same record, but its handle must differ from the dead one.
    EXPECT_NE(memory, first);
    EXPECT_NE(second, first);
    EXPECT_FALSE(BitBlt(first, 0, 0, 4, 4, second, 0, 0, SRCCOPY));
    EXPECT_EQ(ReleaseDC(hwnd, first), 0);
    EXPECT_EQ(ReleaseDC(hwnd, memory), 0) << "a memory context is not released";
    RECT r{0, 0, 2, 2};
    EXPECT_EQ(FillRect(second, &r, brush(BLACK_BRUSH)), 1);
    EXPECT_EQ(framebuffer().at(1, 1), rgb(0, 0, 0)) << "the whole-window origin, not a bitmap's";
    EXPECT_TRUE(ReleaseDC(hwnd, second));
    EXPECT_TRUE(DeleteDC(memory));
}

TEST_F(WindowDcs, PaintContextIsClippedToItsRegion) {
    Region update;
    // The region is in client coordinates, one pixel in from the framebuffer's. {50, 0, 60, 10}
    // therefore ends at x 60 and y 10 there, and (20, 1) lies in the gap between the rectangles.
    update.add({0, 0, 10, 10});
    update.add({50, 0, 60, 10});
    HandleValue dc = platform->gdi().createWindowDc(toValue(hwnd), DcKind::Paint, update);
    ASSERT_NE(dc, 0u);
    RECT all{0, 0, 118, 38};
    FillRect(fromValue<HDC>(dc), &all, brush(BLACK_BRUSH));
    EXPECT_EQ(framebuffer().at(1, 1), rgb(0, 0, 0));
    EXPECT_EQ(framebuffer().at(20, 1), rgb(255, 255, 255));
    EXPECT_EQ(framebuffer().at(60, 10), rgb(0, 0, 0));
    EXPECT_EQ(framebuffer().at(61, 10), rgb(255, 255, 255));
    // A paint context refuses ReleaseDC and stays alive. The direct releaseDc below then frees it,
    // once only.
    EXPECT_EQ(ReleaseDC(hwnd, fromValue<HDC>(dc)), 0);  // EndPaint's business
    EXPECT_TRUE(platform->gdi().releaseDc(dc));
    EXPECT_FALSE(platform->gdi().releaseDc(dc));
}

TEST_F(WindowDcs, AGoneWindowMakesItsContextsFailQuietly) {
    HDC whole = GetWindowDC(hwnd);
    ASSERT_TRUE(DestroyWindow(hwnd));
    RECT r{0, 0, 5, 5};
    // The context outlives its window. It is looked up successfully but has nothing to draw on, so
    // each drawing call fails until it is released.
    EXPECT_FALSE(FillRect(whole, &r, brush(WHITE_BRUSH)));
    HDC mem = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(BitBlt(mem, 0, 0, 5, 5, whole, 0, 0, SRCCOPY));
    EXPECT_EQ(GetDC(hwnd), nullptr);
    EXPECT_EQ(GetWindowDC(nullptr), nullptr);
    EXPECT_EQ(ReleaseDC(hwnd, whole), 1);  // the context itself is still released
}

TEST_F(WindowDcs, EraseFillsARegionWithTheBrushColour) {
    Region region;
    region.add({0, 0, 4, 4});
    // Overlaps the first rectangle. In the framebuffer the two become {1, 1, 5, 5} and {3, 3, 7,
    // 7}, and a single rectangle around both is presented.
    region.add({2, 2, 6, 6});
    std::optional<DrawTarget> t = platform->gdi().target(toValue(GetDC(hwnd)));
    ASSERT_TRUE(t);
    EXPECT_TRUE(platform->gdi().eraseRegion(*t, region, toValue(brush(DKGRAY_BRUSH))));
    EXPECT_EQ(framebuffer().at(1, 1), rgb(64, 64, 64));
    EXPECT_EQ(framebuffer().at(6, 6), rgb(64, 64, 64));
    EXPECT_EQ(framebuffer().at(7, 1), rgb(255, 255, 255));
    EXPECT_EQ(presentedRects(),
              (std::vector<std::pair<SurfaceId, Rect>>{{toValue(hwnd), Rect{1, 1, 7, 7}}}));
    // A null brush handle has no colour, so the call reports failure.
    EXPECT_FALSE(platform->gdi().eraseRegion(*t, region, 0));
}

// One drag step of a floating 38 × 38 square through the whole-window context: save what
// lies under the new place, patch in the old background, compose the face off screen, draw
// the face into the old background at its new offset, then show both squares.
TEST_F(WindowDcs, DragStepLeavesOnlyTheFloatingSquareAndSendsTwoSquares) {
    HDC whole = GetWindowDC(hwnd);
    Bitmap& fb = framebuffer();
    for (int y = 0; y < fb.height(); ++y) {
        // With 120 columns and 40 rows each pixel gets a colour of its own, so a copy that is off
        // by even one pixel shows.
        for (int x = 0; x < fb.width(); ++x) fb.set(x, y, rgb(x, y, 7));
    }
    const Bitmap background = fb;
    HBITMAP hBlank =
        fromValue<HBITMAP>(platform->gdi().addBitmap(Bitmap(38, 38, rgb(192, 192, 192))));
    IconImage icon{Bitmap(32, 32, rgb(0, 0, 255)), std::vector<std::uint8_t>(32 * 32, 0), {}};
    // A third of the icon XORs with what lies beneath, so the result is right only if the face has
    // been drawn first.
    for (int i = 0; i < 32 * 32; i += 3) icon.mask[static_cast<std::size_t>(i)] = 1;
    auto drawIcon = [&](HDC dc, int x, int y) {
        platform->gdi().drawIconImage(toValue(dc), {x, y}, icon);
    };
    HDC hdcUnder = CreateCompatibleDC(whole), hdcNewUnder = CreateCompatibleDC(whole),
        hdcTmp = CreateCompatibleDC(whole);
    SelectObject(hdcUnder, CreateCompatibleBitmap(whole, 38, 38));
    SelectObject(hdcNewUnder, CreateCompatibleBitmap(whole, 38, 38));
    SelectObject(hdcTmp, CreateCompatibleBitmap(whole, 38, 38));

    int oldX = 40, oldY = 20;  // set-up at the press point
    // What lies under the square has to be saved before the square is drawn over it.
    BitBlt(hdcUnder, 0, 0, 38, 38, whole, oldX - 19, oldY - 19, SRCCOPY);
    drawBitmap(whole, hBlank, oldX - 19, oldY - 19);
    drawIcon(whole, oldX - 16, oldY - 16);
    // The set-up drawing is presented and forgotten, so the statistics at the end count the drag
    // step alone.
    settle();

    int newX = 50, newY = 24;
    // The new place overlaps the old square, which is still on the window, so this copy also picks
    // up part of the face.
    BitBlt(hdcNewUnder, 0, 0, 38, 38, whole, newX - 19, newY - 19, SRCCOPY);
    // Replaces that part with the saved background. The old square begins at (-10, -4) seen from
    // the new one, and the blit cuts off what falls outside.
    BitBlt(hdcNewUnder, oldX - newX, oldY - newY, 38, 38, hdcUnder, 0, 0, SRCCOPY);
    drawBitmap(hdcTmp, hBlank, 0, 0);
    drawIcon(hdcTmp, 3, 3);
    // Seen from the old square, the new one begins at (10, 4). Drawing the face there makes this
    // bitmap hold exactly what the old place should show after the move.
    drawBitmap(hdcUnder, hBlank, newX - oldX, newY - oldY);
    drawIcon(hdcUnder, newX - oldX + 3, newY - oldY + 3);
    BitBlt(whole, newX - 19, newY - 19, 38, 38, hdcTmp, 0, 0, SRCCOPY);
    // This copy covers part of the square just drawn. It does no harm, since the face was already
    // put into the overlap.
    BitBlt(whole, oldX - 19, oldY - 19, 38, 38, hdcUnder, 0, 0, SRCCOPY);
    // The patched background becomes the saved one for the next step. This has to come after the
    // copy above, which still needs the old contents.
    BitBlt(hdcUnder, 0, 0, 38, 38, hdcNewUnder, 0, 0, SRCCOPY);

    // Expected: the untouched background with the face and icon at the new place only.
    Bitmap expected = background;
    DrawTarget t{&expected, {}, {}, 0};
    t.clip.add(expected.bounds());
    Painter(t).fill(Rect::fromSize(newX - 19, newY - 19, 38, 38), rgb(192, 192, 192));
    Painter(t).drawIcon({newX - 16, newY - 16}, icon);
    EXPECT_TRUE(fb == expected);
    // Selecting another bitmap returns the previous one, which gives the handle of the saved
    // background. The face can be selected because drawBitmap freed it.
    const Bitmap& saved = *platform->gdi().bitmap(toValue(SelectObject(hdcUnder, hBlank)));
    // The new square begins at row 5, so 40 - 5 = 35 of its 38 rows have a background to compare
    // with.
    for (int y = 0; y < 40 - (newY - 19); ++y) {  // the rows inside the window
        for (int x = 0; x < 38; ++x) {
            ASSERT_EQ(saved.at(x, y), background.at(newX - 19 + x, newY - 19 + y)) << x << "," << y;
        }
    }
    // The comma operator runs the idle step first, so the statistics read after it include both
    // squares.
    PresentStats stats = (platform->onIdle(), backend->presented());
    EXPECT_EQ(stats.count, 2);
    // That is 1444 + 1330 = 2774 pixels. The overlap counts in both squares, because they are sent
    // as two rectangles.
    EXPECT_EQ(stats.area, 38 * 38 + 38 * 35);  // the new square hangs 3 rows below the window
    ReleaseDC(hwnd, whole);
}

}  // namespace
}  // namespace win16
