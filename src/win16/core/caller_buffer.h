// How the API's calls and messages hand a string back: into the caller's buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace win16 {

// At most size - 1 bytes of `text` and the terminating zero; returns how many bytes of text
// went. None, and the buffer untouched, when there is no buffer or no room even for the zero.
inline std::size_t copyToCaller(std::string_view text, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return 0;
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

}  // namespace win16
