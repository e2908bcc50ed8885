// Other programs' top-level windows as a task list sees them: the window manager's client
// list (_NET_CLIENT_LIST_STACKING, else _NET_CLIENT_LIST), each client's title, class,
// process and state, and the strips that desktop bars among them reserve (_NET_WM_STRUT_PARTIAL,
// else _NET_WM_STRUT).
//
// Nothing is followed until the platform asks (watch, bars): then the root's client list and
// active window, and each client's WM_STATE, _NET_WM_STATE, title and struts, are followed
// through PropertyNotify, and every change becomes a backend event at once. No timer runs.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backend.h"
#include "x11_xlib.h"

namespace win16::x11 {

class Connection;
struct Atoms;

// The window's title as UTF-8: _NET_WM_NAME, else WM_NAME in whatever encoding it was set.
std::optional<std::string> windowTitle(Display* display, const Atoms& atoms, Window window);

// The strip a client's strut reserves on a screen of `screen` pixels, with its edge; the
// values as _NET_WM_STRUT_PARTIAL (12) or _NET_WM_STRUT (4) give them. Nothing when it
// reserves none.
std::vector<DesktopBar> strutBars(const std::vector<long>& strut, Size screen);

class TaskList {
  public:
    // `own` tells the backend's own windows, which are never listed.
    TaskList(Connection& connection, std::function<bool(Window)> own);

    std::vector<Window> clients() const;  // from the top of the stack down
    std::optional<ForeignWindowInfo> describe(Window client) const;
    // From now on, changes come as OtherWindow events.
    void watch();
    // The strips the clients' struts reserve; from now on a change of them comes as a
    // DesktopBarsChanged event.
    std::vector<DesktopBar> bars();

    // A property changed on the root or on another program's window.
    void onProperty(const XPropertyEvent& event, std::vector<Event>& out);

  private:
    void follow(const std::vector<Window>& clients);
    std::vector<DesktopBar> readBars() const;

    Connection& connection_;
    std::function<bool(Window)> own_;
    bool watching_ = false;     // OtherWindow events asked for
    bool barsWatched_ = false;  // DesktopBarsChanged asked for
    std::set<Window> known_;    // the clients last listed, each with our PropertyChangeMask
    std::vector<DesktopBar> bars_;
};

}  // namespace win16::x11
