// The monitors of the X display and the dpi its desktop asks for.
//
// The list comes from RandR (names such as "HDMI-1", and the primary output), unless the
// Xinerama extension knows more heads than RandR knows monitors: a server that joins several
// screens with Xinerama (Xephyr +xinerama) shows RandR only its first. With neither, the
// root window is the one monitor. No monitor reaches past the root window: a server may
// resize its screen before RandR's view of its outputs follows (Xephyr does when its own
// window is resized), and what lies past the screen cannot be shown.
//
// RandR tells of every change (RRScreenChangeNotify, and RRNotify for outputs and CRTCs), and
// the root window's ConfigureNotify of a new screen size; each of them makes the list be read
// again, and only a list that differs from the last one counts as a change, so a change that
// arrives as several notifications is reported once. Nothing is polled.
#pragma once

#include <optional>
#include <vector>

#include "monitor.h"
#include "x11_xlib.h"

namespace win16::x11 {

class Connection;

class Monitors {
  public:
    explicit Monitors(Connection& connection);

    const std::vector<Monitor>& list() const { return list_; }
    // The screen: from (0, 0) to the far corner of the root window.
    Size screenSize() const { return screen_; }
    // For every event: true when it was RandR's or the root window's new size. `changed`
    // then tells whether the monitors are now others than before.
    bool onEvent(XEvent& event, bool& changed);

  private:
    Rect rootRect() const;
    std::vector<Monitor> read(const Rect& root) const;
    std::vector<Monitor> readRandr() const;
    std::vector<Monitor> readXinerama() const;

    Connection& connection_;
    Display* display_;
    int randrEvents_ = -1;  // RandR's first event number, -1 without RandR 1.5
    std::vector<Monitor> list_;
    Size screen_;
};

// The Xft.dpi resource of the server's resource database, when it holds a usable one.
std::optional<double> xftDpi(Display* display);

}  // namespace win16::x11
