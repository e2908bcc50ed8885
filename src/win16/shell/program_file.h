// What counts as a program on this system: the rule behind FindExecutable and ShellExecute,
// and the one for anything else that must tell programs from documents (a file dialog's
// filter, say).
//
// A program is a regular file that is either a desktop entry (a name ending in ".desktop",
// in any case) or has an execute permission for us and starts as a program does: "#!" (a
// script) or the ELF magic. A file that is executable but neither, as every file on a FAT
// volume is, is a document. Links are followed; a folder is never a program.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace win16 {

enum class ProgramKind { None, Native, Entry };

// Whether a file's first bytes are those of a program: "#!" or the ELF magic.
bool startsAsProgram(std::span<const std::uint8_t> head);

// Whether a name ends in ".desktop", in any case: the mark of a desktop entry.
bool hasDesktopEntryName(std::string_view path);

// Whether we may run the file: a regular file (links followed) that access(2) lets us execute.
// Execute bits that are not ours (the group's and others' on a file we own) do not count,
// nor do any on a volume mounted noexec.
bool mayExecute(const std::string& path);

// What the file at the Unix path `path` is as a program.
ProgramKind programKindOf(const std::string& path);

inline bool isProgramFile(const std::string& path) {
    return programKindOf(path) != ProgramKind::None;
}

}  // namespace win16
