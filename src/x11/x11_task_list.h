// Other programs' top-level windows as a task list sees them: the window manager's client
// list (_NET_CLIENT_LIST_STACKING, else _NET_CLIENT_LIST), each client's title, class,
// process and state, and the strips that desktop bars among them reserve (_NET_WM_STRUT_PARTIAL,
// else _NET_WM_STRUT).
//
// Nothing is followed until the platform asks (watch, bars): then the root's client list and
// active window, and each client's WM_STATE, _NET_WM_STATE, title and struts, are followed
// through PropertyNotify, and every change becomes a backend event at once. No timer runs.
// What is followed is kept: the client list, each client's description and struts are read
// again only when their properties change, and a new client list reads only the clients it
// adds, so an event costs the requests of the one window it is about, however many are open.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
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

    std::vector<Window> clients();  // from the top of the stack down
    std::optional<ForeignWindowInfo> describe(Window client);
    // From now on, changes come as OtherWindow events.
    void watch();
    // The strips the clients' struts reserve; from now on a change of them comes as a
    // DesktopBarsChanged event.
    std::vector<DesktopBar> bars();

    // A property changed on the root or on another program's window.
    void onProperty(const XPropertyEvent& event, std::vector<Event>& out);

  private:
    struct Client {
        // As last read, nothing until read and again after a change of what it reads.
        std::optional<std::optional<ForeignWindowInfo>> described;
        std::vector<DesktopBar> bars;  // what its strut reserves, while bars are followed
    };

    bool following() const { return watching_ || barsWatched_; }
    std::vector<Window> readClients() const;  // from the server, from the top down
    std::optional<ForeignWindowInfo> readDescription(Window client) const;
    // Reads the client list again; returns the clients it added and those it dropped.
    std::pair<std::vector<Window>, std::vector<Window>> follow();
    void readStruts(const std::vector<Window>& clients);
    // Whether the bars of all clients differ from those last told; keeps them if so.
    bool barsChanged();

    Connection& connection_;
    std::function<bool(Window)> own_;
    bool watching_ = false;           // OtherWindow events asked for
    bool barsWatched_ = false;        // DesktopBarsChanged asked for
    std::vector<Window> listed_;      // the client list as last read, from the top down
    std::map<Window, Client> known_;  // its clients, each with our PropertyChangeMask
    std::vector<DesktopBar> bars_;
};

}  // namespace win16::x11
