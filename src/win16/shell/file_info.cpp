// SHGetFileInfo for the display name: what the desktop calls a file. A desktop entry goes by
// its Name, as menus and file managers show it; any other file by its own name, the last
// part of the DOS path it was asked by. A name no drive maps, or where nothing is, has none.
// The type name is the shared MIME database's (shell/associations.h).
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "core/platform.h"
#include "paths/paths.h"
#include "shell/associations.h"
#include "shell/desktop_entry_file.h"
#include "shell/program_file.h"
#include "win16.h"

namespace {

constexpr std::size_t kLongestPath = 4096;  // read from the caller's plain C text

std::string fileNameOf(const std::string& dos) {
    const std::size_t cut = dos.find_last_of("\\:");
    return cut == std::string::npos ? dos : dos.substr(cut + 1);
}

std::optional<std::string> displayNameOf(const std::string& dos) {
    std::optional<std::string> unix = win16::Platform::current().paths().toUnix(dos);
    struct stat st {};
    if (!unix || ::stat(unix->c_str(), &st) != 0) return std::nullopt;
    if (win16::programKindOf(*unix) == win16::ProgramKind::Entry) {
        std::optional<win16::DesktopEntry> entry = win16::readDesktopEntry(*unix);
        if (entry && !entry->name.empty()) return entry->name;
    }
    return fileNameOf(dos);
}

}  // namespace

DWORD_PTR SHGetFileInfo(LPCSTR pszPath, DWORD, SHFILEINFO* psfi, UINT cbFileInfo, UINT uFlags) {
    if (!win16::Platform::exists() || !pszPath || !psfi || cbFileInfo < sizeof(SHFILEINFO) ||
        !(uFlags & (SHGFI_DISPLAYNAME | SHGFI_TYPENAME)))
        return 0;
    const std::string dos(pszPath, ::strnlen(pszPath, kLongestPath));
    std::optional<std::string> name = displayNameOf(dos);
    if (!name) return 0;
    *psfi = SHFILEINFO{};
    if (uFlags & SHGFI_DISPLAYNAME)
        std::snprintf(psfi->szDisplayName, sizeof psfi->szDisplayName, "%s", name->c_str());
    if (uFlags & SHGFI_TYPENAME) {
        win16::Platform& platform = win16::Platform::current();
        std::string type =
            win16::typeNameOf(platform.settings().xdg, *platform.paths().toUnix(dos));
        std::snprintf(psfi->szTypeName, sizeof psfi->szTypeName, "%s", type.c_str());
    }
    return 1;
}
