// A real plank dock along the bottom of the session's screen, reserving its strip (hide mode
// "none"): another desktop bar that, like ours, keeps off the strips it finds on its edge.
// Its settings come from a key file of its home (GSETTINGS_BACKEND=keyfile).
#pragma once

#ifdef PELLAMOR_EXE

#include <X11/Xlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dock_process.h"
#include "x_session.h"

namespace e2e {

class PlankDock {
  public:
    PlankDock(const XSession& session, const std::filesystem::path& home) {
        std::filesystem::path settings = home / ".config/glib-2.0/settings";
        std::filesystem::create_directories(settings);
        std::ofstream(settings / "keyfile")
            << "[net/launchpad/plank/docks/dock1]\nhide-mode='none'\nposition='bottom'\n";
        child_.emplace(
            std::vector<std::string>{"/usr/bin/plank"},
            std::map<std::string, std::string>{{"DISPLAY", session.name()},
                                               {"HOME", home.string()},
                                               {"XDG_CONFIG_HOME", (home / ".config").string()},
                                               {"GSETTINGS_BACKEND", "keyfile"},
                                               {"NO_AT_BRIDGE", "1"}},
            -1, true);
        eventually(
            [&] {
                for (Window w : findByClass(session.display(), "Plank"))
                    if (!cardinalList(session.display(), w, "_NET_WM_STRUT_PARTIAL").empty())
                        window_ = w;
                return window_ != None;
            },
            15000);
    }
    Window window() const { return window_; }  // the one that reserves

  private:
    std::optional<Child> child_;
    Window window_ = None;
};

}  // namespace e2e

#endif  // PELLAMOR_EXE
