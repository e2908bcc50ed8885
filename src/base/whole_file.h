// Reading a whole file of bounded size, for the small files the platform reads at a time
// (desktop entries, MIME lists, theme indexes, pictures).
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>

#include "unique_fd.h"

namespace win16 {

// The regular file `path` opened for reading, and its status in `st`; none for anything else.
// Its type is looked at before it is opened, so a device (/dev/tty) or a FIFO named in its
// place is never opened at all, and checked again once it is, in case it was swapped between.
UniqueFd openRegularFile(const std::string& path, struct stat& st);

// The whole of the regular file `path` when it holds at most `limit` bytes. Nothing for a
// file that is missing or unreadable, that is no regular file (a directory, or a FIFO that
// would block the reader), or that is longer than `limit`, also when it grows while read.
std::optional<std::string> readWholeFile(const std::string& path, std::size_t limit);

}  // namespace win16
