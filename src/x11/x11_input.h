// Translation of X keyboard input and server timestamps into the backend's terms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "backend.h"
#include "server_time.h"
#include "x11_xlib.h"

namespace win16::x11 {

// The virtual key of an unshifted key symbol (letters and digits as their upper-case ASCII
// codes, the editing and navigation keys, the US punctuation keys); 0 for keys the
// platform has no name for.
unsigned virtualKey(KeySym keysym);
// The key symbol of a virtual key, the first of those that give it; NoSymbol for none.
KeySym keySymbol(unsigned key);

// The UTF-8 text a key press types: `bytes` is what XLookupString produced (Latin-1, control
// characters for Return, Tab, Ctrl+letter), `keysym` the symbol after modifiers.
std::string keyText(KeySym keysym, const std::string& bytes);

// X server time on the backend's clock; CurrentTime is now.
inline Millis toClock(ServerTime& times, Time serverTime, Millis now) {
    return serverTime == CurrentTime ? now
                                     : times.toClock(static_cast<std::uint32_t>(serverTime), now);
}

}  // namespace win16::x11
