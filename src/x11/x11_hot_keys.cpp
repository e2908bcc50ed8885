#include "x11_hot_keys.h"

#include <algorithm>
#include <utility>

#include "win16_codes.h"
#include "x11_connection.h"
#include "x11_errors.h"
#include "x11_input.h"

namespace win16::x11 {

namespace {

// The modifier bit whose keys include `sym`, or 0.
unsigned modifierHolding(Display* display, const XModifierKeymap& map, KeySym sym) {
    const KeyCode wanted = XKeysymToKeycode(display, sym);
    if (wanted == 0) return 0;
    for (int mod = 0; mod < 8; ++mod) {
        for (int i = 0; i < map.max_keypermod; ++i) {
            if (map.modifiermap[mod * map.max_keypermod + i] == wanted) return 1u << mod;
        }
    }
    return 0;
}

}  // namespace

HotKeys::HotKeys(Connection& connection) : connection_(connection), display_(connection.display()) {
    if (!connection_.alive()) return;
    lockBits_ = {LockMask};
    if (XModifierKeymap* map = XGetModifierMapping(display_)) {
        if (unsigned super = modifierHolding(display_, *map, XK_Super_L)) superMask_ = super;
        for (KeySym lock : {XK_Num_Lock, XK_Scroll_Lock}) {
            if (unsigned bit = modifierHolding(display_, *map, lock); bit && bit != superMask_)
                lockBits_.push_back(bit);
        }
        XFreeModifiermap(map);
    }
    locks_ = 0;
    for (unsigned bit : lockBits_) locks_ |= bit;
}

unsigned HotKeys::maskOf(unsigned modifiers) const {
    unsigned mask = 0;
    if (modifiers & MOD_ALT) mask |= Mod1Mask;
    if (modifiers & MOD_CONTROL) mask |= ControlMask;
    if (modifiers & MOD_SHIFT) mask |= ShiftMask;
    if (modifiers & MOD_WIN) mask |= superMask_;
    return mask;
}

// Every combination of the lock keys, none of them included.
std::vector<unsigned> HotKeys::lockSets() const {
    std::vector<unsigned> sets{0};
    for (unsigned bit : lockBits_) {
        const std::size_t n = sets.size();
        for (std::size_t i = 0; i < n; ++i) sets.push_back(sets[i] | bit);
    }
    return sets;
}

// Each combination's requests in a trap of their own, closed at once, so one wait answers them
// all; a grab asked for in the same turn as others costs no round trip of its own.
void HotKeys::grabAll(Grab& grab) {
    grab.asked = std::make_unique<ErrorTrap>(display_);
    for (unsigned locks : lockSets())
        XGrabKey(display_, grab.code, grab.mask | locks, connection_.root(), True, GrabModeAsync,
                 GrabModeAsync);
    grab.asked->close();
}

// Releasing a grab that is not ours does nothing, so no error is expected here.
void HotKeys::ungrabAll(const Grab& grab) {
    for (unsigned locks : lockSets())
        XUngrabKey(display_, grab.code, grab.mask | locks, connection_.root());
}

std::optional<bool> HotKeys::grabLater(unsigned modifiers, unsigned key) {
    if (!connection_.alive()) return false;
    const KeySym sym = keySymbol(key);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
    if (code == 0) return false;
    const unsigned mask = maskOf(modifiers);
    auto same = [&](const Grab& g) { return g.code == code && g.mask == mask; };
    if (std::any_of(grabs_.begin(), grabs_.end(), same)) return false;
    grabAll(grabs_.emplace_back(Grab{modifiers, key, code, mask}));
    return std::nullopt;
}

void HotKeys::answer() {
    const std::size_t before = refused_.size();
    for (auto it = grabs_.begin(); it != grabs_.end();) {
        const bool failed = it->asked && it->asked->failed();  // the first one waits, for all
        it->asked.reset();
        if (!failed) {
            ++it;
            continue;
        }
        ungrabAll(*it);  // ours where the server took them; another's stay its own
        refused_.push_back({it->modifiers, it->key});
        it = grabs_.erase(it);
    }
    // Done before it returns: another program may take the combination at once.
    if (refused_.size() != before) XSync(display_, False);
}

std::vector<HotKeyCombination> HotKeys::settle() {
    answer();
    return std::exchange(refused_, {});
}

bool HotKeys::grab(unsigned modifiers, unsigned key) {
    if (std::optional<bool> now = grabLater(modifiers, key)) return *now;
    answer();
    return std::erase(refused_, HotKeyCombination{modifiers, key}) == 0;
}

void HotKeys::release(unsigned modifiers, unsigned key) {
    auto it = std::find_if(grabs_.begin(), grabs_.end(),
                           [&](const Grab& g) { return g.modifiers == modifiers && g.key == key; });
    if (it == grabs_.end()) return;
    if (connection_.alive()) {
        ungrabAll(*it);
        XSync(display_, False);  // another program may take the combination at once
    }
    grabs_.erase(it);
}

std::optional<Event> HotKeys::onKey(const XKeyEvent& k) {
    const unsigned held =
        k.state & ~locks_ &
        (ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask);
    if (k.type == KeyRelease) {  // the modifiers may have gone up first
        for (Grab& g : grabs_) {
            if (g.code == k.keycode) g.down = false;
        }
        return std::nullopt;
    }
    auto it = std::find_if(grabs_.begin(), grabs_.end(),
                           [&](const Grab& g) { return g.code == k.keycode && g.mask == held; });
    if (it == grabs_.end()) return std::nullopt;
    Event event{.kind = EventKind::HotKey, .key = it->key, .modifiers = it->modifiers};
    event.repeat = it->down;
    it->down = true;
    return event;
}

}  // namespace win16::x11
