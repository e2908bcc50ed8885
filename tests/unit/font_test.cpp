/*
 * Checks how text is measured and drawn: line metrics, colour blending, origin, clip, malformed
 * bytes and the boxes used when the font file cannot be opened. The drawing tests work on small
 * white bitmaps and either look for pixels that left the background or compare two bitmaps drawn
 * by different routes, so they do not depend on exact glyph shapes. The tests on the shared
 * fixture need a real font and stop early without one. The last test draws on a live window and
 * shows that painting and marking the window dirty are two separate steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font/font_service.h"
#include "gdi/gdi.h"
#include "user_fixture.h"

namespace win16 {
namespace {

constexpr Pixel kWhite = rgb(255, 255, 255);

// The bounds have to be added because a target whose clip is empty draws nothing. The target keeps
// a pointer to the bitmap, so the bitmap must outlive it.
DrawTarget wholeBitmap(Bitmap& bm) {
    DrawTarget t;
    t.bitmap = &bm;
    t.clip.add(bm.bounds());
    return t;
}

// A pixel drawn in exactly the background colour is not found, so callers draw in a colour that
// differs from it.
std::vector<Point> changedPixels(const Bitmap& bm, Pixel background) {
    std::vector<Point> out;
    for (int y = 0; y < bm.height(); ++y) {
        for (int x = 0; x < bm.width(); ++x) {
            if (bm.at(x, y) != background) out.push_back({x, y});
        }
    }
    return out;
}

class FontServiceTest : public testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so the size ranges below are not
    // judged against fallback boxes.
    void SetUp() override {
        ASSERT_FALSE(fonts.usingFallback()) << "no UI font installed (fonts-dejavu-core)";
    }
    FontService fonts;
};

// Measuring and drawing each get a fresh service, because once one of them has loaded the font the
// effect of the other could no longer be seen.
TEST(FontServiceLoading, TouchesNoFontUntilTextIsMeasuredOrDrawn) {
    FontService measured;
    EXPECT_FALSE(measured.loaded());
    measured.measure("x");
    EXPECT_TRUE(measured.loaded());

    FontService drawn;
    EXPECT_FALSE(drawn.loaded());
    Bitmap bm(20, 20, kWhite);
    drawn.drawText(wholeBitmap(bm), {0, 0}, "x", 0);
    EXPECT_TRUE(drawn.loaded());
}

TEST_F(FontServiceTest, MeasuresByAdvancesWithSaneLineMetrics) {
    const TextMetrics empty = fonts.measure("");
    EXPECT_EQ(empty.width, 0);
    EXPECT_GE(empty.ascent, 9);
    EXPECT_LE(empty.ascent, 14);
    EXPECT_GE(empty.descent, 2);
    // The line may be taller than ascent plus descent, which leaves room for a gap between lines.
    EXPECT_GE(empty.lineHeight, empty.ascent + empty.descent);
    EXPECT_LE(empty.lineHeight, 20);

    const TextMetrics w = fonts.measure("W");
    EXPECT_GT(w.width, 0);
    // Equality, not a tolerance: the width is the plain sum of the advances, with no rounding that
    // grows along the string.
    EXPECT_EQ(fonts.measure("WWW").width, 3 * w.width);
    EXPECT_LT(fonts.measure("i").width, w.width);
    EXPECT_GT(fonts.measure("Do you really want to exit Windows ?").width, 150);
}

TEST_F(FontServiceTest, BoldIsWiderThanRegular) {
    const std::string text = "Pellamor Error";
    EXPECT_GT(fonts.measure(text, FontStyle::Bold).width, fonts.measure(text).width);
}

TEST_F(FontServiceTest, DrawsInTheColourInsideTheTextBoxOnly) {
    Bitmap bm(120, 40, kWhite);
    const Pixel red = rgb(200, 0, 0);
    // Away from the corner, so that text drawn at {0, 0} by mistake would fall outside the box.
    const Point at{7, 9};
    const Rect drawn = fonts.drawText(wholeBitmap(bm), at, "Hello", red);

    const TextMetrics m = fonts.measure("Hello");
    const Rect box = Rect::fromSize(at.x, at.y, m.width, m.lineHeight);
    const std::vector<Point> changed = changedPixels(bm, kWhite);
    // The loop below passes trivially when nothing was drawn, so a minimum number of changed
    // pixels is required first.
    ASSERT_GT(changed.size(), 40u);
    bool fullColour = false;
    for (Point p : changed) {
        ASSERT_TRUE(box.contains(p)) << p.x << "," << p.y;
        ASSERT_TRUE(drawn.contains(p)) << p.x << "," << p.y;
        const Pixel v = bm.at(p.x, p.y);
        // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. Half coverage
        // of (200, 0, 0) over white gives about (228, 128, 128).
        const unsigned r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
        // A blend of red over white keeps green and blue equal and red the strongest.
        ASSERT_EQ(g, b);
        ASSERT_GE(r, g);
        ASSERT_GE(r, 200u);
        fullColour = fullColour || v == red;
    }
    EXPECT_TRUE(fullColour) << "no pixel carries the full colour";
}

TEST_F(FontServiceTest, OriginShiftsTheTextAsTheLogicalPointDoes) {
    Bitmap byPoint(60, 30, kWhite), byOrigin(60, 30, kWhite);
    fonts.drawText(wholeBitmap(byPoint), {12, 5}, "Ag", 0);
    DrawTarget shifted = wholeBitmap(byOrigin);
    // The origin is added to the logical point: {10, 8} plus {2, -3} is the {12, 5} of the first
    // drawing. The clip stays in bitmap coordinates, so the negative y cuts nothing off.
    shifted.origin = {10, 8};
    fonts.drawText(shifted, {2, -3}, "Ag", 0);
    EXPECT_FALSE(changedPixels(byPoint, kWhite).empty());
    EXPECT_EQ(byPoint, byOrigin);
}

TEST_F(FontServiceTest, ClipKeepsPixelsOutsideAndBlendsOverlapsOnce) {
    const std::string text = "Cancel OK";
    Bitmap whole(80, 20, kWhite), clipped(80, 20, kWhite);
    fonts.drawText(wholeBitmap(whole), {1, 2}, text, rgb(0, 0, 128));

    DrawTarget t;
    t.bitmap = &clipped;
    // The first two rectangles share x 10 to 19 and y 5 to 11. Blending a partly covered pixel
    // there once per rectangle would make it darker than in the unclipped drawing. The third runs
    // past the bitmap's right edge.
    const std::vector<Rect> clip = {{0, 0, 20, 20}, {10, 5, 40, 12}, {50, 0, 200, 20}};
    for (const Rect& r : clip) t.clip.add(r);
    fonts.drawText(t, {1, 2}, text, rgb(0, 0, 128));

    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 80; ++x) {
            bool inside = false;
            for (const Rect& r : clip) inside = inside || r.contains({x, y});
            ASSERT_EQ(clipped.at(x, y), inside ? whole.at(x, y) : kWhite) << x << "," << y;
        }
    }
}

TEST_F(FontServiceTest, DrawsNothingWithAnEmptyClipOrNoBitmap) {
    Bitmap bm(40, 20, kWhite);
    DrawTarget t;
    t.bitmap = &bm;
    EXPECT_TRUE(fonts.drawText(t, {0, 0}, "OK", 0).empty());
    EXPECT_TRUE(changedPixels(bm, kWhite).empty());
    EXPECT_TRUE(fonts.drawText(DrawTarget{}, {0, 0}, "OK", 0).empty());
}

TEST_F(FontServiceTest, TextPastTheBitmapEdgesIsCut) {
    Bitmap bm(30, 10, kWhite);
    DrawTarget t;
    t.bitmap = &bm;
    t.clip.add({-50, -50, 500, 500});  // larger than the bitmap
    // The start lies above and left of the bitmap and the text runs off the right. The returned
    // rectangle must already be cut, so intersecting it with the bounds changes nothing.
    const Rect drawn = fonts.drawText(t, {-4, -6}, "Wide text running off", 0);
    EXPECT_FALSE(changedPixels(bm, kWhite).empty());
    EXPECT_EQ(drawn.intersect(bm.bounds()), drawn);
}

TEST_F(FontServiceTest, MalformedTextShowsTheReplacementGlyph) {
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_GT(fonts.measure(replacement).width, 0);
    // The literal is split because a hex escape takes every hex digit that follows, and "b" is
    // one.
    EXPECT_EQ(fonts
                  .measure("a\xFF"
                           "b")
                  .width,
              fonts.measure("a" + replacement + "b").width);

    Bitmap bad(40, 20, kWhite), good(40, 20, kWhite);
    // These two bytes are an overlong UTF-8 form. They count as one error and give one replacement
    // glyph, not two.
    fonts.drawText(wholeBitmap(bad), {2, 2}, "\xC0\xAF", 0);
    fonts.drawText(wholeBitmap(good), {2, 2}, replacement, 0);
    EXPECT_FALSE(changedPixels(good, kWhite).empty());
    EXPECT_EQ(bad, good);
}

TEST(FontServiceFallback, MissingFontSaysSoOnceAndDrawsBoxes) {
    FontOptions options;
    options.file = "/nonexistent/font.ttf";
    FontService fonts(options);

    // Capturing has to start before the first measurement, since that is when the font is loaded
    // and the message written.
    testing::internal::CaptureStderr();
    const TextMetrics one = fonts.measure("a");
    fonts.measure("more text");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fonts.usingFallback());
    EXPECT_NE(said.find("/nonexistent/font.ttf"), std::string::npos) << said;
    // The first newline is also the last character, even after two measurements. An empty message
    // would pass this line too, because npos equals size() - 1 there; the check above rules that
    // out.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line only: " << said;

    EXPECT_GT(one.width, 0);
    EXPECT_EQ(fonts.measure("abc").width, 3 * one.width);
    // In the fallback a space advances as far as a letter, although it draws no box, as the end of
    // this test shows.
    EXPECT_EQ(fonts.measure("a b").width, 3 * one.width);
    EXPECT_GT(one.ascent, 0);

    Bitmap bm(40, 20, kWhite);
    const Rect drawn = fonts.drawText(wholeBitmap(bm), {0, 0}, "A", 0);
    ASSERT_FALSE(drawn.empty());
    // A hollow box: its corners are drawn, its middle is not.
    EXPECT_EQ(bm.at(drawn.left, drawn.top), 0u);
    EXPECT_EQ(bm.at(drawn.right - 1, drawn.bottom - 1), 0u);
    EXPECT_EQ(bm.at((drawn.left + drawn.right) / 2, (drawn.top + drawn.bottom) / 2), kWhite);
    Bitmap blank(40, 20, kWhite);
    fonts.drawText(wholeBitmap(blank), {0, 0}, " ", 0);
    EXPECT_TRUE(changedPixels(blank, kWhite).empty());
}

}  // namespace
}  // namespace win16

namespace win16::test {
namespace {

using WindowText = UserTest;

// The font service is a painter: it gives back the pixels it changed and leaves reporting them
// to the device-context layer, which marks exactly those.
TEST_F(WindowText, TextOnAWindowIsReportedByTheDeviceContextLayer) {
    registerClass("Text", 0, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HWND hwnd = popup("Text", 10, 10, 120, 40);
    pump();
    platform->windows().presentDirty();
    // The window has to start with nothing dirty, or the region found later could not be traced to
    // the text.
    ASSERT_TRUE(platform->windows().find(toValue(hwnd))->dirty.empty());
    EXPECT_FALSE(platform->fonts().loaded()) << "windows were shown and painted without text";

    std::optional<DrawTarget> target =
        platform->windows().drawTarget(toValue(hwnd), DcKind::Client, nullptr);
    ASSERT_TRUE(target);
    const Rect drawn = platform->fonts().drawText(*target, {4, 4}, "Pellamor", 0);
    ASSERT_FALSE(drawn.empty());
    // A reference to the window's own region, not a copy, so the same name shows the change after
    // reportDrawn.
    const Region& dirty = platform->windows().find(toValue(hwnd))->dirty;
    EXPECT_TRUE(dirty.empty()) << "the painter marks nothing itself";
    platform->gdi().reportDrawn(*target, drawn);
    EXPECT_EQ(dirty.bounds(), drawn);
}

}  // namespace
}  // namespace win16::test
