/*
 * Decides what a path is in the order name, permission, content. programKindOf settles a
 * ".desktop" name without opening the file, and reads the first bytes only of a file that
 * mayExecute accepts.
 */
#include "shell/program_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "ascii.h"
#include "file_kind.h"
#include "unique_fd.h"
#include "whole_file.h"

namespace win16 {

namespace {

bool startsWith(std::span<const std::uint8_t> bytes, std::string_view prefix) {
    // The size test comes first because std::equal reads prefix.size() bytes without checking
    // where the file's bytes end.
    return bytes.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// What the system would run from the file's first bytes: a script or an ELF image.
bool fileStartsAsProgram(const std::string& path) {
    struct stat st {};
    UniqueFd fd = openRegularFile(path, st);
    if (!fd) return false;
    std::uint8_t head[4] = {};
    ssize_t n = ::read(fd.get(), head, sizeof head);
    // A two-byte file is compared on its two bytes alone; an empty file or a failed read is no
    // program.
    return n > 0 && startsAsProgram({head, static_cast<std::size_t>(n)});
}

}  // namespace

bool startsAsProgram(std::span<const std::uint8_t> head) {
    constexpr std::string_view kElfMagic = "\177ELF";
    return startsWith(head, "#!") || startsWith(head, kElfMagic);
}

bool hasDesktopEntryName(std::string_view path) {
    return endsWithNoCase(path, ".desktop");
}

bool mayExecute(const std::string& path) {
    return isRegularFile(path) && ::access(path.c_str(), X_OK) == 0;
}

ProgramKind programKindOf(const std::string& path) {
    // The name wins over the content: an executable ".desktop" file that begins with "#!" is still
    // an Entry.
    if (hasDesktopEntryName(path))
        return isRegularFile(path) ? ProgramKind::Entry : ProgramKind::None;
    return mayExecute(path) && fileStartsAsProgram(path) ? ProgramKind::Native : ProgramKind::None;
}

}  // namespace win16
