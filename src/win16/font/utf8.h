// Strict UTF-8 decoding for text drawing. Every malformed sequence (a stray continuation
// byte, a cut sequence, an overlong form, a surrogate, a value past U+10FFFF) yields one
// U+FFFD and consumes only the bytes that could belong to it, so decoding always moves on.
#pragma once

#include <cstddef>
#include <string_view>

namespace win16 {

constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the code point starting at `pos` and moves `pos` past it. `pos` must be inside
// `text`.
char32_t decodeUtf8(std::string_view text, std::size_t& pos);

// Calls `f(codePoint)` for each code point of `text`.
template <typename F>
void forEachCodePoint(std::string_view text, F&& f) {
    std::size_t pos = 0;
    while (pos < text.size()) f(decodeUtf8(text, pos));
}

}  // namespace win16
