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

}  // namespace win16::x11
