// Where a program named without a folder comes from: the PATH, one reading of it for every
// search (ShellExecute and FindExecutable, the programs of desktop entries, the exit command,
// the entries that name a program for its icon, _searchenv). Only its absolute directories
// count: an empty or relative item names whatever the working directory is at the time, where
// a file planted among documents could answer. An unset PATH is the system's usual one,
// /usr/local/bin:/usr/bin:/bin.
//
// The PATH is read at each search rather than once with the settings: it is the variable the
// started programs inherit, so what they get and what is searched stay one, and it is cheap.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win16 {

// The absolute directories of the colon-separated list in the environment variable
// `variable`, in order; PATH unset gives the usual one, any other variable unset none.
std::vector<std::string> searchList(const char* variable);

// The PATH's directories.
inline std::vector<std::string> searchPath() {
    return searchList("PATH");
}

// The program a bare name runs: the first file of that name along `path` that we may run
// (program_file.h). Nothing for a name with a slash, or an empty one.
std::optional<std::string> findProgram(std::string_view name,
                                       const std::vector<std::string>& path = searchPath());

}  // namespace win16
