// DOS paths of the program and Unix paths of the machine (drives, the Windows directory).
//
// Drives map letters to Unix directories (Settings::drives: by default C: the home
// directory and Z: the root). A DOS path is resolved one component at a time: the exact
// name first, then a name that differs only in ASCII case within the same directory; from
// the first component that does not exist on, the rest keeps its spelling. "." and ".."
// never leave the drive's root. A component ending in "." has an empty extension
// ("README." is the file README) unless a file of exactly that name exists. "/" works as a
// separator as well as "\". An absolute Unix path passes through unchanged.
//
// A Unix path is shown through the drive with the longest matching root. A name that cannot
// be shown within the limit, or that holds a control character or a backslash, is refused:
// never cut or mangled.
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
    // A drive letter is required ("C:" alone or "C:NAME" start at the drive's root); a path
    // without one that starts with a separator is on drive C:; a relative path maps nothing.
    std::optional<std::string> toUnix(std::string_view dos) const;
    // A Unix path as a DOS path, or nothing when it cannot be shown within `limit` characters.
    std::optional<std::string> toDos(std::string_view unix, std::size_t limit = 127) const;
    // The Windows directory as a Unix path.
    const std::string& windowsDirectoryUnix() const { return settings_.windowsDirectory; }
    // The Windows directory as a DOS path (by default "C:\\.config\\pellamor"), or nothing when
    // no drive shows it within the program's 127 characters.
    std::optional<std::string> windowsDirectoryDos() const { return toDos(windowsDirectoryUnix()); }
    // `name` inside the Unix directory `dir`: the exact name if it exists, else an entry that
    // differs only in ASCII case, else `name` as given.
    static std::string lookUp(const std::string& dir, std::string_view name);

  private:
    const Settings& settings_;
};

}  // namespace win16
