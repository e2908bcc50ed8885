#include "x11_hot_keys.h"

// clang-format off
#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>
// clang-format on

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "win16_codes.h"
#include "x11_connection.h"
#include "x11_errors.h"
#include "x11_input.h"

namespace win16::x11 {

namespace {

// The modifier bit whose keys include `wanted`, or 0.
unsigned modifierHolding(const xcb_get_modifier_mapping_reply_t& map, KeyCode wanted) {
    if (wanted == 0) return 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(&map);
    const int perModifier = map.keycodes_per_modifier;
    for (int mod = 0; mod < 8; ++mod) {
        for (int i = 0; i < perModifier; ++i) {
            if (codes[mod * perModifier + i] == wanted) return 1u << mod;
        }
    }
    return 0;
}

}  // namespace

HotKeys::HotKeys(Connection& connection) : connection_(connection), display_(connection.display()) {
    if (!connection_.alive()) return;
    lockBits_ = {LockMask};
    // The modifier map is asked for first and read last: its answer comes in while Xlib loads
    // the keyboard's map for the key codes, so the two cost one wait.
    xcb_connection_t* c = XGetXCBConnection(display_);
    const xcb_get_modifier_mapping_cookie_t asked = xcb_get_modifier_mapping(c);
    const KeyCode super = XKeysymToKeycode(display_, XK_Super_L);
    const std::array<KeyCode, 2> locks{XKeysymToKeycode(display_, XK_Num_Lock),
                                       XKeysymToKeycode(display_, XK_Scroll_Lock)};
    xcb_generic_error_t* error = nullptr;
    if (xcb_get_modifier_mapping_reply_t* map = xcb_get_modifier_mapping_reply(c, asked, &error)) {
        if (unsigned bit = modifierHolding(*map, super)) superMask_ = bit;
        for (KeyCode lock : locks) {
            if (unsigned bit = modifierHolding(*map, lock); bit && bit != superMask_)
                lockBits_.push_back(bit);
        }
        std::free(map);
    }
    std::free(error);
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
        // Each bit doubles the list: LockMask (2) and Mod2Mask (16) give 0, 2, 16, 18. The count n
        // is taken first because the list grows in the loop.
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
    // Drops lock and mouse button bits: Control with Num Lock on Mod2 is 0x14 and becomes 0x04,
    // the mask stored by grab.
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
