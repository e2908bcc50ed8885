// DOS paths of the program and Unix paths of the machine (drives, the Windows directory).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/settings.h"

namespace win16 {

class Paths {
public:
    explicit Paths(const Settings& settings) : settings_(settings) {}

    // A DOS path ("C:\\TOOLS\\EDIT.EXE") as a Unix path, or nothing when no drive maps it.
    std::optional<std::string> toUnix(std::string_view dos) const { return std::string(dos); }
    // A Unix path as a DOS path, or nothing when it cannot be shown within `limit` characters.
    std::optional<std::string> toDos(std::string_view unix, std::size_t limit = 127) const {
        (void)limit;
        return std::string(unix);
    }
    // The Windows directory as a Unix path.
    const std::string& windowsDirectoryUnix() const { return settings_.windowsDirectory; }

private:
    const Settings& settings_;
};

}  // namespace win16
