// Start states of the programs the platform launches. The show command of a launch (1 normal,
// 2 minimized, 3 maximized) is kept for the process until it maps its first top-level window,
// found by _NET_WM_PID among the root's windows, the clients the window manager framed, and
// the clients it lists (_NET_CLIENT_LIST: a frame may hold its client deeper than one level,
// as icewm's do, or be override-redirect, as fluxbox's are); the window manager is then asked
// to iconify or maximize it.
#pragma once

#include <sys/types.h>

#include <deque>
#include <utility>
#include <vector>

#include "x11_xlib.h"

namespace win16::x11 {

class Connection;

class StartStates {
  public:
    explicit StartStates(Connection& connection) : connection_(connection) {}

    void expect(pid_t pid, int showCmd);
    // A window of the root (a client, or a frame around one) was mapped.
    void onRootChildMapped(Window window);
    // The top-level window (the client) that process `pid` shows now, None while it shows
    // none; applies its start state if one waits.
    Window shown(pid_t pid);

  private:
    struct Waiting {
        pid_t pid;
        int showCmd;
    };
    Window clientOf(Window window, pid_t pid) const;  // None when neither it nor a child is
    Window listedClientOf(pid_t pid, bool viewableOnly) const;  // from _NET_CLIENT_LIST
    pid_t pidOf(Window window) const;
    void applyTo(Window client, pid_t pid);
    void watchRoot();

    Connection& connection_;
    std::vector<Waiting> waiting_;
    // The first windows found for processes, kept for whoever waits for them: a window
    // minimized as it came is no longer to be seen.
    std::deque<std::pair<pid_t, Window>> found_;
    bool watching_ = false;
};

}  // namespace win16::x11
