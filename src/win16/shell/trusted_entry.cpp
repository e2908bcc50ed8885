#include "shell/trusted_entry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace win16 {

namespace {

namespace fs = std::filesystem;

// Whether `file` (a resolved path) lies below the applications folder of `dataDir`.
bool inApplications(const fs::path& file, const std::string& dataDir) {
    std::error_code ec;
    fs::path apps = fs::weakly_canonical(fs::path(dataDir) / "applications", ec);
    if (ec || apps.empty()) return false;
    auto [end, rest] = std::mismatch(apps.begin(), apps.end(), file.begin(), file.end());
    return end == apps.end() && rest != file.end();
}

}  // namespace

bool isTrustedEntry(const XdgDirectories& xdg, const std::string& path) {
    std::error_code ec;
    fs::path real = fs::canonical(path, ec);  // a link is judged by what it leads to
    if (ec) return false;
    for (const std::string& dir : xdg.dataDirs)
        if (inApplications(real, dir)) return true;
    struct stat st;
    if (::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if (!xdg.dataHome.empty() && inApplications(real, xdg.dataHome)) return true;
    return (st.st_mode & S_IXUSR) != 0;
}

}  // namespace win16
