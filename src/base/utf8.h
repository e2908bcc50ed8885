// UTF-8, the one text encoding of the platform's strings, and Latin-1, the 8-bit characters of
// the program's interface. One rule for bad input: every malformed sequence (a stray
// continuation byte, a cut sequence, an overlong form, a surrogate, a value past U+10FFFF)
// decodes as one U+FFFD and consumes only the bytes that could belong to it, so decoding
// always moves on. Latin-1 has the first 256 code points; every other character, U+FFFD
// included, becomes '?' there, as a code page's default character does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace win16 {

constexpr char32_t kReplacementChar = 0xFFFD;
constexpr char kLatin1Default = '?';

// Decodes the code point starting at `pos` and moves `pos` past it. `pos` must be inside
// `text`.
char32_t decodeUtf8(std::string_view text, std::size_t& pos);

// Calls `f(codePoint)` for each code point of `text`.
template <typename F>
void forEachCodePoint(std::string_view text, F&& f) {
    std::size_t pos = 0;
    while (pos < text.size()) f(decodeUtf8(text, pos));
}

// A surrogate or a value past U+10FFFF is written as U+FFFD.
void appendUtf8(std::string& out, char32_t cp);

std::string utf8FromLatin1(std::string_view latin1);
std::string latin1FromUtf8(std::string_view utf8);

}  // namespace win16
