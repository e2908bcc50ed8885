/*
 * Sorts a path into native program, desktop entry or neither. programKindOf goes from cheap tests
 * to dear ones: file type, then name, then permission, and it opens the file only when those leave
 * the question open.
 */
#include "shell/program_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "ascii.h"
#include "unique_fd.h"

namespace win16 {

namespace {

bool endsWithDesktop(const std::string& path) {
    return endsWithNoCase(path, ".desktop");
}

// The first bytes say what the system would run: a script or an ELF image.
bool startsAsProgram(const std::string& path) {
    // O_NONBLOCK keeps the open from hanging should the path have become a pipe since it was
    // checked, and O_NOCTTY keeps a terminal from becoming ours.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return false;
    char head[4] = {};
    ssize_t n = ::read(fd.get(), head, sizeof head);
    if (n >= 2 && head[0] == '#' && head[1] == '!') return true;
    return n == 4 && std::memcmp(head,
                                 "\x7f"
                                 "ELF",
                                 4) == 0;
}

}  // namespace

ProgramKind programKindOf(const std::string& path) {
    struct stat st;
    // Folders must go first, because their execute bit means search permission and would pass the
    // access test below.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return ProgramKind::None;
    // An entry is known by its name alone, so it needs no execute permission.
    if (endsWithDesktop(path)) return ProgramKind::Entry;
    if (::access(path.c_str(), X_OK) == 0 && startsAsProgram(path)) return ProgramKind::Native;
    return ProgramKind::None;
}

}  // namespace win16
