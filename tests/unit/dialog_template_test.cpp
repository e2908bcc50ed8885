/*
 * Checks the binary form of a dialog template, and the size of a dialog unit. One sample template
 * is written by serializeTemplate and read back by parseTemplate; the other tests damage its bytes
 * or its values and expect a refusal, not a partial result.
 */
#include "dialog_template.h"

#include <gtest/gtest.h>

#include "win16.h"

namespace win16 {
namespace {

DialogTemplate sample() {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME;
    t.x = 9;
    t.y = 33;
    t.cx = 318;
    t.cy = 157;
    t.caption = "Application Options";
    t.className = "BorDlg";
    t.fontName = "System";
    t.fontSize = 10;
    // The items differ on purpose: a negative id, an empty text and a class that is not built in
    // must come back unchanged too.
    t.items = {
        {"BUTTON", "OK", 10, 276, 124, 40, 28, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {"STATIC", "File:", -1, 77, 5, 16, 8, SS_LEFT},
        {"BorBtn", "", 649, 158, 74, 16, 16, 0x3000},
    };
    return t;
}

TEST(DialogTemplateFormat, RoundTripsEveryField) {
    const auto bytes = serializeTemplate(sample());
    ASSERT_TRUE(bytes);
    const auto back = parseTemplate(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, sample());
}

TEST(DialogTemplateFormat, RefusesCutForgedAndOverlongData) {
    const std::vector<std::uint8_t> bytes = *serializeTemplate(sample());
    // Every proper prefix is tried, from the empty one up to one byte short, so a cut inside any
    // field must be noticed.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_FALSE(parseTemplate(std::span(bytes.data(), n))) << "cut at " << n;
    }
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(parseTemplate(longer)) << "a stray byte after the last item";

    std::vector<std::uint8_t> forged = bytes;
    // The item count follows the fixed header (4 + 4 + 8 + 2 bytes) and the three texts.
    const std::size_t countAt = 18 + 2 + sample().caption.size() + 2 + 6 + 2 + 6;
    // A text is a two-byte length and its characters, so the count sits at 18 + 21 + 8 + 8 = 55.
    // Both its bytes become 0xFF, which claims 65535 items.
    forged[countAt] = 0xFF;
    forged[countAt + 1] = 0xFF;
    EXPECT_FALSE(parseTemplate(forged)) << "a count far beyond the data";

    std::vector<std::uint8_t> wrongMagic = bytes;
    wrongMagic[0] = 'X';
    EXPECT_FALSE(parseTemplate(wrongMagic));
}

TEST(DialogTemplateFormat, ValuesThatDoNotFitAreRefusedWhenWriting) {
    DialogTemplate t = sample();
    // 40000 is beyond the 32767 of a signed 16-bit coordinate, and 70000 characters are beyond a
    // 16-bit length.
    t.items[0].x = 40000;
    EXPECT_FALSE(serializeTemplate(t));
    t = sample();
    t.caption.assign(70000, 'a');
    EXPECT_FALSE(serializeTemplate(t));
}

TEST(DialogUnits, AreTwoPixelsEachWay) {
    // The icon chooser's 16 × 16-unit cells hold 32 × 32 icons exactly.
    EXPECT_EQ(dialogUnitsToPixels(16), 32);
    EXPECT_EQ(dialogUnitsToPixels(17), 34);
}

}  // namespace
}  // namespace win16
