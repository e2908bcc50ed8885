// What a path names, links followed: whether it is a file to read or run, or a folder to look
// in. A path that cannot be looked at is neither.
#pragma once

#include <sys/stat.h>

#include <string>

namespace win16 {

inline bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

inline bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace win16
