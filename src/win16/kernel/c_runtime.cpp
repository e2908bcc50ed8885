// The C runtime's file calls of win16.h: file status and the search along a path list, both
// speaking DOS paths to the program and Unix paths to the system.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform.h"
#include "file_kind.h"
#include "paths/paths.h"
#include "paths/search_list.h"
#include "win16.h"

namespace {

bool isSearchable(std::string_view name) {
    return !name.empty() && name.find_first_of("\\/:") == std::string_view::npos;
}

std::string currentDirectory() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? buffer : "";
}

// The first directory of the current one and `dirs` that holds `name`, as a Unix path.
std::string searchDirectories(const std::string& name, const std::vector<std::string>& dirs) {
    std::string cwd = currentDirectory();
    if (!cwd.empty() && win16::isRegularFile(cwd + "/" + name)) return cwd + "/" + name;
    for (const std::string& dir : dirs) {
        if (win16::isRegularFile(dir + "/" + name)) return dir + "/" + name;
    }
    return "";
}

}  // namespace

int _stat(LPCSTR lpPath, struct _stat* lpBuffer) {
    if (!lpPath || !lpBuffer || !win16::Platform::exists()) return -1;
    std::optional<std::string> unix = win16::Platform::current().paths().toUnix(lpPath);
    struct stat st;
    if (!unix || ::stat(unix->c_str(), &st) != 0) return -1;
    lpBuffer->st_size = static_cast<std::int64_t>(st.st_size);
    return 0;
}

void _searchenv(LPCSTR lpFile, LPCSTR lpVarName, LPSTR lpResult) {
    if (!lpResult) return;
    lpResult[0] = '\0';
    if (!lpFile || !lpVarName || !isSearchable(lpFile) || !win16::Platform::exists()) return;
    std::string found = searchDirectories(lpFile, win16::searchList(lpVarName));
    if (found.empty()) return;
    std::optional<std::string> dos = win16::Platform::current().paths().toDos(found);
    if (dos) std::memcpy(lpResult, dos->c_str(), dos->size() + 1);
}
