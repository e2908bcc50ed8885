// Other programs' top-level windows: found by class and title, shown, raised and activated.
//
// A program's top-level window ("client") is a child of the root while it is withdrawn or no
// window manager runs; once managed it sits inside the window manager's frame, a few levels
// down, marked by the WM_STATE property the window manager puts on it. The search walks the
// root's children from the top of the stack down and takes, for each, the window itself when it
// names a class, or else the first window with WM_STATE beneath it.
//
// Showing goes through the window manager where one runs: an unmapped or iconic client is
// mapped (which de-iconifies it), then raised and activated by a _NET_ACTIVE_WINDOW request,
// and a raise request for managers that do not speak it. Hiding withdraws the client.
#pragma once

#include <functional>
#include <optional>

#include "x11_xlib.h"

namespace win16::x11 {

class Connection;

class ForeignClients {
  public:
    explicit ForeignClients(Connection& connection) : connection_(connection) {}

    // The topmost client whose WM_CLASS names `className` (any case) and whose title is
    // `title` (UTF-8, exactly); a null name matches any. Windows for which `own` holds are
    // skipped.
    std::optional<Window> find(const char* className, const char* title,
                               const std::function<bool(Window)>& own) const;
    // Hides (withdraws) or shows the client; returns whether it was viewable before.
    bool show(Window client, bool visible) const;
    // Whether a window manager took the window on (WM_STATE).
    bool hasState(Window window) const;

  private:
    std::optional<Window> clientOf(Window window, int depth) const;
    bool matchesClass(Window window, const char* className) const;
    bool matchesTitle(Window window, const char* title) const;
    void activate(Window client) const;

    Connection& connection_;
};

}  // namespace win16::x11
