// A real tint2 panel of its own along an edge of the session's screen, 30 pixels deep,
// reserving its strip: the other desktop bar that the dock keeps beside.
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

class Tint2Panel {
  public:
    // `edge`: "bottom", "top", "left" or "right".
    Tint2Panel(const XSession& session, const std::filesystem::path& home,
               const std::string& edge) {
        std::filesystem::path config = home / "tint2rc";
        bool row = edge == "bottom" || edge == "top";
        std::ofstream(config) << "panel_items = T\npanel_position = " << edge << " center "
                              << (row ? "horizontal" : "vertical")
                              << "\npanel_size = 100% 30\nstrut_policy = follow_size\n"
                                 "panel_layer = top\nwm_menu = 0\nautohide = 0\n";
        child_.emplace(std::vector<std::string>{"/usr/bin/tint2", "-c", config.string()},
                       std::map<std::string, std::string>{{"DISPLAY", session.name()},
                                                          {"HOME", home.string()}},
                       -1, true);
        window_ = waitForWindow(session.display(), "Tint2", "", 15000);
    }
    Window window() const { return window_; }
    // Shown, and reserving its strip.
    bool reserving(Display* display) const {
        return window_ != None && !cardinalList(display, window_, "_NET_WM_STRUT_PARTIAL").empty();
    }

  private:
    std::optional<Child> child_;
    Window window_ = None;
};

}  // namespace e2e

#endif  // PELLAMOR_EXE
