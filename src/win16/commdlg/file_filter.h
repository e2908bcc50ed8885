// The file types of an open-file dialog and the DOS wildcards that choose its files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace win16::commdlg {

struct FileType {
    std::string description;
    std::string pattern;
    friend bool operator==(const FileType&, const FileType&) = default;
};

// The longest filter list read; a list without its ending zero bytes stops there.
constexpr std::size_t kMaxFilterBytes = 32 * 1024;

// Description and pattern texts, each ended by a zero byte, the list by an empty text. A
// description without a pattern is dropped.
std::vector<FileType> parseFileTypes(const char* list);

// Whether `name` matches one of the ';'-separated `patterns`, ignoring ASCII case. '*' is
// any run of characters, '?' any one; "*.*" matches every name, dotted or not.
bool matchesPattern(std::string_view name, std::string_view patterns);

bool hasWildcards(std::string_view text);

// Whether `patterns` name all four program extensions (*.EXE, *.COM, *.BAT, *.PIF, in any
// order and case), as a program's file type of programs does. On this system such a type
// also takes every file that is a program here (shell/program_file.h), whatever its name.
bool namesPrograms(std::string_view patterns);

}  // namespace win16::commdlg
