/*
 * Runs a table of byte strings through the UTF-8 decoder and the Latin-1 conversion, and encodes
 * the well-formed rows again to compare them with their source. A second test takes all 256 byte
 * values through UTF-8 and back, then feeds the encoder values that are no characters.
 */
#include "utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace win16 {
namespace {

std::u32string decodeAll(std::string_view s) {
    std::u32string out;
    forEachCodePoint(s, [&](char32_t cp) { out.push_back(cp); });
    return out;
}

// Each row: bytes, what they decode to, and what Latin-1 makes of them. Well-formed rows
// also encode back to their bytes.
TEST(Utf8, DecodesEncodesAndConvertsToLatin1AsTheTableSays) {
    const char32_t R = kReplacementChar;
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string decoded;
        // One byte for each decoded code point: its own value up to 0xFF, otherwise a question
        // mark, as for U+FFFD.
        std::string latin1;
        bool wellFormed;
    };
    // For C3 A9 the payload bits are 3 and 0x29, giving 3 * 64 + 41 = 0xE9. A broken sequence must
    // not swallow the byte after it: E2 followed by z gives one replacement and then z.
    const std::vector<Case> cases = {
        {"ascii", "Ok", U"Ok", "Ok", true},
        {"embedded nul", std::string("a\0b", 3), {U'a', U'\0', U'b'}, std::string("a\0b", 3), true},
        {"two bytes in Latin-1", "\xC3\xA9", U"\u00E9", "\xE9", true},
        {"two bytes past Latin-1", "\xC5\x81", U"\u0141", "?", true},
        {"three bytes", "\xE2\x82\xAC", U"\u20AC", "?", true},
        {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600", "?", true},
        {"stray continuation", "a\x80z", {U'a', R, U'z'}, "a?z", false},
        {"cut at the end", "a\xE2\x82", {U'a', R}, "a?", false},
        {"cut before ascii", "\xE2z", {R, U'z'}, "?z", false},
        {"overlong slash", "\xC0\xAF", {R}, "?", false},
        {"overlong three", "\xE0\x80\x80", {R}, "?", false},
        {"surrogate", "\xED\xA0\x80", {R}, "?", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R}, "?", false},
        {"never a lead byte", "\xFF\xFE", {R, R}, "??", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeAll(c.bytes), c.decoded) << c.name;
        EXPECT_EQ(latin1FromUtf8(c.bytes), c.latin1) << c.name;
        // A malformed row decodes to U+FFFD, which encodes as EF BF BD and so cannot give back the
        // original bytes.
        if (!c.wellFormed) continue;
        std::string encoded;
        for (char32_t cp : c.decoded) appendUtf8(encoded, cp);
        EXPECT_EQ(encoded, c.bytes) << c.name;
    }
}

// Every Latin-1 character goes to UTF-8 and back unchanged; what is no character encodes as
// U+FFFD.
TEST(Utf8, Latin1RoundTripsAndNonCharactersEncodeAsTheReplacement) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(latin1FromUtf8(utf8FromLatin1(all)), all);
    // The first and last surrogates, and the first value past U+10FFFF.
    for (char32_t bad : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
        std::string out;
        appendUtf8(out, bad);
        EXPECT_EQ(out, "\xEF\xBF\xBD") << std::hex << static_cast<unsigned>(bad);
    }
}

}  // namespace
}  // namespace win16
