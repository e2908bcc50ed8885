// Whole-file reads and durable whole-file replacement.
//
// replaceFileDurably never touches the live file's contents: it writes a temporary file in
// the same directory (with the old file's permission bits), checks every write and the
// close, flushes it to disk, renames it over the target and flushes the directory. On any
// failure before the rename the temporary file is removed and the old file stays as it
// was, so a crash or a full disk leaves the old file or the new one, never a cut one.
// A target that is a symbolic link is replaced at the place the link points to.
//
// A writer holds an flock on its temporary file from its creation to the rename, so a file
// of that name that no one holds was left by a writer that was killed:
// removeLeftTemporaries takes those away (the user's own regular files only).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace win16 {

enum class ReadStatus { Ok, Missing, Failed };

// Reads the whole file into `out`; Failed for an unreadable file or one over `maxSize` bytes,
// with what was wrong in `reason` ("Permission denied", "File too large", …).
ReadStatus readWholeFile(const std::string& path, std::size_t maxSize, std::string& out,
                         std::string* reason = nullptr);

// Replaces the file's contents with `contents`; false (the old file intact) on any error, with
// what went wrong in `reason`. When `createDirectory` is set, a missing directory is made first.
bool replaceFileDurably(const std::string& path, std::string_view contents, bool createDirectory,
                        std::string* reason = nullptr);

// Removes the temporary files that killed writers of `path` left beside it.
void removeLeftTemporaries(const std::string& path);

}  // namespace win16
