#include "shell/desktop_entry_file.h"

#include "whole_file.h"

namespace win16 {

std::optional<DesktopEntry> readDesktopEntry(const std::string& path) {
    std::optional<std::string> text = readWholeFile(path, kMaxDesktopFileSize);
    if (!text) return std::nullopt;
    return parseDesktopEntry(*text);
}

}  // namespace win16
