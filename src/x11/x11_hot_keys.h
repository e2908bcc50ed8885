// Hot keys as passive key grabs on the root window, so their presses reach us whichever
// window has the focus. A grab names its modifiers exactly, and the server counts the lock
// keys (Caps Lock, Num Lock, Scroll Lock) among them: each combination is grabbed once for
// every set of lock keys that may be on. Another client's grab of the same combination
// makes the request fail with BadAccess, which is caught for these requests alone; a
// combination that fails for any lock set is not taken at all. The answers of the grabs asked
// for in one turn (the dock's nine at its start) are found in one round trip, each grab's
// errors known by the serial numbers of its requests.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "backend.h"
#include "x11_errors.h"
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
    // As grab, but nothing when the answer is the server's: settle() finds it.
    std::optional<bool> grabLater(unsigned modifiers, unsigned key);
    // Of the grabs asked for since the last call, those another client holds (and which are
    // no longer asked for): one round trip at most, none when the server has answered already.
    std::vector<HotKeyCombination> settle();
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
        std::unique_ptr<ErrorTrap> asked;  // until settled: the errors of its grab requests
    };

    unsigned maskOf(unsigned modifiers) const;
    std::vector<unsigned> lockSets() const;
    void answer();  // moves the grabs another client holds to refused_
    void grabAll(Grab& grab);
    void ungrabAll(const Grab& grab);

    Connection& connection_;
    Display* display_;
    unsigned superMask_ = Mod4Mask;
    unsigned locks_ = LockMask;  // every lock key's bit
    std::vector<unsigned> lockBits_;
    std::vector<Grab> grabs_;
    std::vector<HotKeyCombination> refused_;  // answered, not yet settled
};

}  // namespace win16::x11
