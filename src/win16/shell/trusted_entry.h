// Which desktop entries may be started: those the system installed, and launchers the user
// made trusted, as trusted desktops have it.
#pragma once

#include <string>

#include "core/settings.h"

namespace win16 {

// True for an entry (a Unix path) in the system's application folders
// ($XDG_DATA_DIRS/applications), for the user's own file in the user's applications folder
// ($XDG_DATA_HOME/applications), and elsewhere only for the user's own file with the
// executable bit set. A launcher that came with a download or from another user, named as
// any document it likes, is refused until the user marks it (chmod +x).
bool isTrustedEntry(const XdgDirectories& xdg, const std::string& path);

}  // namespace win16
