// Reading a whole file of bounded size, for the small files the platform reads at a time
// (desktop entries, MIME lists, theme indexes, pictures).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace win16 {

// The whole of the regular file `path` when it holds at most `limit` bytes. Nothing for a
// file that is missing or unreadable, that is no regular file (a directory, or a FIFO that
// would block the reader), or that is longer than `limit`, also when it grows while read.
std::optional<std::string> readWholeFile(const std::string& path, std::size_t limit);

}  // namespace win16
