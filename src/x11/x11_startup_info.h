// The desktop's startup notification (the freedesktop startup-notification protocol): a
// launcher announces a launch with "new:" and ends it with "remove:", each message a text of
// KEY=VALUE fields sent to the root window in ClientMessages of 20 bytes, the first typed
// _NET_STARTUP_INFO_BEGIN and the rest _NET_STARTUP_INFO, the text's closing nul in the last.
// Panels and window managers show a launch as under way meanwhile; a program that takes part
// (DESKTOP_STARTUP_ID in its environment) may end it itself once its window shows.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "x11_xlib.h"

namespace win16::x11 {

class Connection;

using StartupFields = std::vector<std::pair<std::string, std::string>>;

// "kind: KEY=VALUE ...": a value holding a blank, a quote or a backslash goes in quotes, with
// quotes and backslashes escaped by a backslash.
std::string startupMessage(std::string_view kind, const StartupFields& fields);

// Sends `text` to the root, from the launcher's window `from`.
void sendStartupMessage(const Connection& connection, Window from, const std::string& text);

}  // namespace win16::x11
