/*
 * Converts between UTF-8 bytes and code points, one sequence at a time. Decoding classifies the
 * lead byte, gathers the continuation bytes and only then judges the finished value; encoding
 * chooses the length from the value. The Latin-1 conversions run on top of these two, so bad input
 * is handled in one place. No state is kept between calls: the caller's `pos` is the decoder's
 * only memory.
 */
#include "utf8.h"

namespace win16 {

namespace {

struct LeadByte {
    int length;       // bytes in the sequence, 0 when the byte cannot start one
    char32_t bits;    // value bits carried by the lead byte
    char32_t lowest;  // smallest code point that needs this length (overlong check)
};

// Bytes 0x80 to 0xBF and 0xF8 upwards match no pattern and get length 0. 0xC0, 0xC1 and 0xF5 to
// 0xF7 pass here; the checks on the finished value catch them.
LeadByte classify(unsigned char b) {
    if (b < 0x80) return {1, b, 0};
    if ((b & 0xE0) == 0xC0) return {2, b & 0x1Fu, 0x80};
    if ((b & 0xF0) == 0xE0) return {3, b & 0x0Fu, 0x800};
    if ((b & 0xF8) == 0xF0) return {4, b & 0x07u, 0x10000};
    return {0, 0, 0};
}

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

bool isScalarValue(char32_t cp) {
    return cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

}  // namespace

char32_t decodeUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos++]);
    const LeadByte l = classify(lead);
    if (l.length == 1) return l.bits;
    if (l.length == 0) return kReplacementChar;
    char32_t cp = l.bits;
    for (int i = 1; i < l.length; ++i) {
        if (pos >= text.size() || !isContinuation(static_cast<unsigned char>(text[pos]))) {
            return kReplacementChar;  // cut short: the next byte starts afresh
        }
        cp = (cp << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3Fu);
    }
    // C0 AF gives 0x2F, below the 0x80 a two-byte form needs; ED A0 80 gives the surrogate 0xD800.
    if (cp < l.lowest || !isScalarValue(cp)) return kReplacementChar;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (!isScalarValue(cp)) cp = kReplacementChar;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // U+00E9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string utf8FromLatin1(std::string_view latin1) {
    std::string out;
    // Without the cast a signed char such as 0xE9 would widen to a huge value and come out as
    // U+FFFD.
    for (char c : latin1) appendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

std::string latin1FromUtf8(std::string_view utf8) {
    std::string out;
    forEachCodePoint(
        utf8, [&](char32_t cp) { out += cp < 0x100 ? static_cast<char>(cp) : kLatin1Default; });
    return out;
}

}  // namespace win16
