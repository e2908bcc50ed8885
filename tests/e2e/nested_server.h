// A second X server shown inside a session's Xvfb: Xephyr, for what one Xvfb cannot be (two
// heads joined by Xinerama, a screen whose size changes through RandR). The tests talk to
// it directly; it has no window manager.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

#include "x_session.h"

namespace e2e {

struct NestedOptions {
    std::vector<std::string> screens = {"640x480"};  // one -screen each, WxH
    bool xinerama = false;                           // joined into one screen
    bool resizeable = false;                         // follows its host window's size
};

class NestedServer {
  public:
    // Throws, saying why, when Xephyr is missing or does not start.
    NestedServer(const XSession& host, NestedOptions options);
    ~NestedServer();
    NestedServer(const NestedServer&) = delete;
    NestedServer& operator=(const NestedServer&) = delete;

    const std::string& name() const { return name_; }  // ":N"
    Display* display() const { return display_; }
    Window root() const { return DefaultRootWindow(display_); }
    // Xephyr's own window on the host's display.
    Window hostWindow() const { return hostWindow_; }

  private:
    std::string name_;
    std::optional<ServerChild> server_;
    Display* display_ = nullptr;
    Window hostWindow_ = None;
};

}  // namespace e2e
