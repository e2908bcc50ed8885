// Dropped file names as the display hands them over, and the text/uri-list that XDND
// carries them in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace win16 {

constexpr std::size_t kMaxDroppedFiles = 4096;
constexpr std::size_t kMaxDropPath = 4096;

// An absolute Unix path of at most kMaxDropPath bytes without a NUL.
bool isFileName(const std::string& path);

// The files of a text/uri-list (as XDND carries it): one URI a line, CRLF or LF, "#" lines
// are comments. Only "file:" URIs with an empty or "localhost" host are taken, percent-decoded
// to bytes; an entry with a bad escape, a NUL, a relative path, or more than kMaxDropPath
// bytes is left out, and at most kMaxDroppedFiles are taken.
std::vector<std::string> filesOfUriList(std::string_view text);

}  // namespace win16
