/*
 * Builds the text of a startup message and sends it to the root window in pieces small enough for
 * a ClientMessage.
 */
#include "x11_startup_info.h"

#include <algorithm>
#include <cstring>

#include "x11_connection.h"

namespace win16::x11 {

std::string startupMessage(std::string_view kind, const StartupFields& fields) {
    std::string text(kind);
    text += ':';
    for (const auto& [key, value] : fields) {
        text += ' ' + key + '=';
        // An empty value is quoted too. For example, NAME with the value a "b" becomes NAME="a
        // \"b\"".
        if (value.find_first_of(" \"\\") == std::string::npos && !value.empty()) {
            text += value;
            continue;
        }
        text += '"';
        for (char c : value) {
            if (c == '"' || c == '\\') text += '\\';
            text += c;
        }
        text += '"';
    }
    return text;
}

void sendStartupMessage(const Connection& connection, Window from, const std::string& text) {
    constexpr std::size_t kChunk = 20;
    // A text of 19 characters fills one message exactly; one of 20 needs a second that carries
    // just the nul.
    const std::size_t size = text.size() + 1;  // the closing nul goes too
    for (std::size_t at = 0; at < size; at += kChunk) {
        // Zeroed anew for each piece, so the bytes after a short last piece are nuls.
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = from;
        ev.xclient.message_type =
            at == 0 ? connection.atoms().netStartupInfoBegin : connection.atoms().netStartupInfo;
        ev.xclient.format = 8;
        std::memcpy(ev.xclient.data.b, text.c_str() + at, std::min(kChunk, size - at));
        XSendEvent(connection.display(), connection.root(), False, PropertyChangeMask, &ev);
    }
    XFlush(connection.display());
}

}  // namespace win16::x11
