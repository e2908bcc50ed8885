// Hot keys as passive key grabs on the root window, so their presses reach us whichever
// window has the focus. A grab names its modifiers exactly, and the server counts the lock
// keys (Caps Lock, Num Lock, Scroll Lock) among them: each combination is grabbed once for
// every set of lock keys that may be on. Another client's grab of the same combination
// makes the request fail with BadAccess, which is caught for these requests alone; a
// combination that fails for any lock set is not taken at all.
#pragma once

#include <optional>
#include <vector>

#include "backend.h"
#include "x11_xlib.h"

namespace win16::x11 {

class Connection;

class HotKeys {
  public:
    explicit HotKeys(Connection& connection);

    // `modifiers` as the backend interface gives them (MOD_ALT, MOD_CONTROL, MOD_SHIFT,
    // MOD_WIN), `key` a virtual key. False when the key has no key code here or another
    // client holds the combination.
    bool grab(unsigned modifiers, unsigned key);
    void release(unsigned modifiers, unsigned key);
    // A key press or release on the root window: the hot key event it makes, if it is one
    // of ours (releases make none; a press of a key still held is a repeat).
    std::optional<Event> onKey(const XKeyEvent& k);

  private:
    struct Grab {
        unsigned modifiers;
        unsigned key;
        KeyCode code;
        unsigned mask;  // the server's modifier bits for `modifiers`
        bool down = false;
    };

    unsigned maskOf(unsigned modifiers) const;
    std::vector<unsigned> lockSets() const;
    bool grabAll(KeyCode code, unsigned mask);
    void ungrabAll(KeyCode code, unsigned mask);

    Connection& connection_;
    Display* display_;
    unsigned superMask_ = Mod4Mask;
    unsigned locks_ = LockMask;  // every lock key's bit
    std::vector<unsigned> lockBits_;
    std::vector<Grab> grabs_;
};

}  // namespace win16::x11
