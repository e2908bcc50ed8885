#include "x11_input.h"

#include <algorithm>

#include "keysym_keys.h"

namespace win16::x11 {

unsigned virtualKey(KeySym keysym) {
    return keys::virtualKeyOfKeysym(static_cast<std::uint32_t>(keysym));
}

KeySym keySymbol(unsigned key) {
    return keys::keysymOfVirtualKey(key);
}

std::string keyText(KeySym keysym, const std::string& bytes) {
    // Single ASCII bytes cover Return, Tab, Escape, Backspace and Ctrl+letter; Delete types
    // nothing.
    if (bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) < 0x7F) return bytes;
    return keys::textOfKeysym(static_cast<std::uint32_t>(keysym));
}

Millis ServerTime::toClock(Time serverTime, Millis now) {
    if (serverTime == CurrentTime) return now;
    if (offset_ && serverTime < last_) offset_.reset();  // the server clock wrapped
    last_ = serverTime;
    Millis candidate = now - static_cast<Millis>(serverTime);
    if (!offset_ || candidate < *offset_) offset_ = candidate;
    return std::min(now, static_cast<Millis>(serverTime) + *offset_);
}

}  // namespace win16::x11
