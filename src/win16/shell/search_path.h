// Where a program named without a folder comes from: the PATH (paths/search_list.h), read
// for every search (ShellExecute and FindExecutable, the programs of desktop entries, the exit
// command, the entries that name a program for its icon).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paths/search_list.h"

namespace win16 {

// The program a bare name runs: the first file of that name along `path` that we may run
// (program_file.h). Nothing for a name with a slash, or an empty one.
std::optional<std::string> findProgram(std::string_view name,
                                       const std::vector<std::string>& path = searchPath());

}  // namespace win16
