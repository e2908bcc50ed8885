// Key symbols (the X and xkbcommon keysym values, which are the same numbers) as the
// platform's virtual keys and the text a key types. Both display backends read keys as
// keysyms: X11 through Xlib, Wayland through xkbcommon.
#pragma once

#include <cstdint>
#include <string>

namespace win16::keys {

// The virtual key of an unshifted key symbol (letters and digits as their upper-case ASCII
// codes, the editing and navigation keys, the US punctuation keys); 0 for keys the platform
// has no name for.
unsigned virtualKeyOfKeysym(std::uint32_t keysym);
// The key symbol of a virtual key, the first of those that give it; 0 for none.
std::uint32_t keysymOfVirtualKey(unsigned key);
// The UTF-8 text of a key symbol that stands for a character; empty for others.
std::string textOfKeysym(std::uint32_t keysym);

}  // namespace win16::keys
