/*
 * Builds a zeroed 32-bit ClientMessage about one window and sends it to the root window; a state
 * change is first packed into the five items, then goes out the same way.
 */
#include "x11_wm_messages.h"

#include "x11_connection.h"

namespace win16::x11 {

namespace {

constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;

}  // namespace

void askWindowManager(const Connection& connection, Window window, Atom type,
                      const std::array<long, 5>& data) {
    // Value-initialised, so event fields not set below are zero instead of leftover stack
    // contents.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    for (std::size_t i = 0; i < data.size(); ++i) e.xclient.data.l[i] = data[i];
    XSendEvent(connection.display(), connection.root(), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

void askWindowState(const Connection& connection, Window window, bool add, Atom state,
                    Atom second) {
    askWindowManager(connection, window, connection.atoms().netWmState,
                     {add ? kStateAdd : kStateRemove, static_cast<long>(state),
                      static_cast<long>(second), kFromApplication, 0});
}

}  // namespace win16::x11
