// Requests to the window manager: client messages to the root window that it listens for
// (SubstructureRedirect), about one window, ours or another program's.
#pragma once

#include <array>

#include "x11_xlib.h"

namespace win16::x11 {

class Connection;

// Who asks, as the window manager's messages tell it.
inline constexpr long kFromApplication = 1;
inline constexpr long kFromPager = 2;  // a tool acting for the user

// The message `type` about `window` with its five 32-bit items.
void askWindowManager(const Connection& connection, Window window, Atom type,
                      const std::array<long, 5>& data);
// _NET_WM_STATE: adds `state` (and `second`, when given) to the window's states, or removes it.
void askWindowState(const Connection& connection, Window window, bool add, Atom state,
                    Atom second = None);

}  // namespace win16::x11
