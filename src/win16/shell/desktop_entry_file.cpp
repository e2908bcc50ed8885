#include "shell/desktop_entry_file.h"

#include "shell/parsed_files.h"

namespace win16 {

// Each program's icon is looked for among all the installed entries.
std::optional<DesktopEntry> readDesktopEntry(const std::string& path) {
    static ParsedFiles<std::optional<DesktopEntry>> entries(1024);
    auto entry = entries.read(path, kMaxDesktopFileSize, parseDesktopEntry);
    return entry ? *entry : std::nullopt;
}

}  // namespace win16
