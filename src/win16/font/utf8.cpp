#include "font/utf8.h"

#include <cstdint>

namespace win16 {

namespace {

struct LeadByte {
    int length;       // bytes in the sequence, 0 when the byte cannot start one
    char32_t bits;    // value bits carried by the lead byte
    char32_t lowest;  // smallest code point that needs this length (overlong check)
};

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
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    if (cp < l.lowest || cp > 0x10FFFF || surrogate) return kReplacementChar;
    return cp;
}

}  // namespace win16
