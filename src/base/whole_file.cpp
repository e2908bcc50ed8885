/*
 * Opens regular files and reads them whole within a limit. The status taken by path is compared
 * with that of the opened descriptor, so both must name the same device and inode. The reader
 * takes the reported size as a first guess and goes on until end of file.
 */
#include "whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "unique_fd.h"

namespace win16 {

UniqueFd openRegularFile(const std::string& path, struct stat& st) {
    struct stat before {};
    if (::stat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) return UniqueFd();
    // Non-blocking, so a FIFO put in the file's place after the look cannot hang the open.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != before.st_dev ||
        st.st_ino != before.st_ino)
        return UniqueFd();
    return fd;
}

std::optional<std::string> readWholeFile(const std::string& path, std::size_t limit) {
    struct stat st {};
    UniqueFd fd = openRegularFile(path, st);
    if (!fd || static_cast<unsigned long long>(st.st_size) > limit) return std::nullopt;
    // The spare byte lets the final read return 0 without growing: 10 bytes use an 11-byte buffer.
    std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t used = 0;
    while (used < text.size()) {
        ssize_t n = ::read(fd.get(), text.data() + used, text.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
        if (used > limit) return std::nullopt;
        // One byte past `limit` is enough to notice a file that is too long.
        if (used == text.size()) text.resize(std::min(text.size() * 2, limit + 1));
    }
    text.resize(used);
    return text;
}

}  // namespace win16
