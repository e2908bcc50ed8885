// The search lists of the environment, PATH first: one reading of the variable for every
// search (the shell's program look-ups, shell/search_path.h, and the C runtime's _searchenv).
// Only absolute directories count: an empty or relative item names whatever the working
// directory is at the time, where a file planted among documents could answer. An unset PATH
// is the system's usual one, /usr/local/bin:/usr/bin:/bin.
//
// The PATH is read at each search rather than once with the settings: it is the variable the
// started programs inherit, so what they get and what is searched stay one, and it is cheap.
#pragma once

#include <string>
#include <vector>

namespace win16 {

// The absolute directories of the colon-separated list in the environment variable
// `variable`, in order; PATH unset gives the usual one, any other variable unset none.
std::vector<std::string> searchList(const char* variable);

// The PATH's directories.
inline std::vector<std::string> searchPath() {
    return searchList("PATH");
}

}  // namespace win16
