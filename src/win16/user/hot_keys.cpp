/*
 * Keeps one list of requested key combinations and turns a press into a WM_HOTKEY post to the
 * window that asked. Entries the display granted are marked grabbed and are released when dropped;
 * on a display without global hot keys they are kept ungrabbed, so pressed ignores them and only
 * pressedElsewhere can fire them. The exported functions at the end forward to the current
 * platform's list.
 */
#include "user/hot_keys.h"

#include <algorithm>
#include <cstdio>

#include "core/platform.h"
#include "kernel/kernel.h"
#include "user/message_queue.h"
#include "user/window_manager.h"
#include "win16.h"

namespace win16 {

namespace {

// MOD_NOREPEAT is left out: it sets how repeats are handled and is no part of the combination that
// entries are compared by.
constexpr unsigned kCombination = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;

}  // namespace

std::string hotKeyName(unsigned modifiers, unsigned key) {
    std::string name;
    if (modifiers & MOD_CONTROL) name += "Ctrl+";
    if (modifiers & MOD_ALT) name += "Alt+";
    if (modifiers & MOD_SHIFT) name += "Shift+";
    if (modifiers & MOD_WIN) name += "Super+";
    // The virtual keys of digits and letters equal their ASCII codes, so they print as themselves:
    // with Ctrl and Alt, 0x54 gives "Ctrl+Alt+T" and 0x70 gives "Ctrl+Alt+key 0x70".
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return name + char(key);
    char code[16];
    std::snprintf(code, sizeof code, "key 0x%02X", key & 0xFFu);
    return name + code;
}

bool HotKeys::add(HandleValue hwnd, int id, unsigned modifiers, unsigned key) {
    if (!platform_.windows().find(hwnd) || key == 0 || key > 0xFF) return false;
    const unsigned combination = modifiers & kCombination;
    const bool repeats = (modifiers & MOD_NOREPEAT) == 0;
    if (!platform_.backend().capabilities().globalHotKeys) {
        if (!toldNoHotKeys_) {
            toldNoHotKeys_ = true;
            std::fprintf(stderr,
                         "pellamor: this desktop has no global hot keys: bind Super+N in the "
                         "compositor to run \"pellamor --slot N\"\n");
        }
        // A new request replaces an earlier ungrabbed one for the same combination, so the window
        // that asked last is the one kept for it.
        std::erase_if(entries_, [&](const Entry& e) {
            return !e.grabbed && e.modifiers == combination && e.key == key;
        });
        entries_.push_back({hwnd, id, combination, key, repeats, false});
        platform_.kernel().setLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    // Refuses a duplicate of our own before the backend is asked, and without the message that
    // blames another program.
    const bool taken = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.modifiers == combination && e.key == key;
    });
    if (taken) {
        platform_.kernel().setLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
        return false;
    }
    if (!platform_.backend().grabHotKey(combination, key)) {
        platform_.kernel().setLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
        std::fprintf(stderr, "pellamor: %s is held by another program; it is no hot key here\n",
                     hotKeyName(combination, key).c_str());
        return false;
    }
    entries_.push_back({hwnd, id, combination, key, repeats, true});
    return true;
}

void HotKeys::drop(std::vector<Entry>::iterator it) {
    if (it->grabbed) platform_.backend().releaseHotKey(it->modifiers, it->key);
    entries_.erase(it);
}

bool HotKeys::remove(HandleValue hwnd, int id) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.hwnd == hwnd && e.id == id; });
    if (it == entries_.end()) return false;
    drop(it);
    return true;
}

void HotKeys::forgetWindow(HandleValue hwnd) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->hwnd == hwnd) {
            drop(it);
            // Erasing invalidates the iterators from that position on, so the search restarts from
            // the beginning; it ends when no entry of the window is left.
            it = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Entry& e) { return e.hwnd == hwnd; });
        } else {
            ++it;
        }
    }
}

void HotKeys::pressed(const Event& ev) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.modifiers == ev.modifiers && e.key == ev.key;
    });
    // The repeats of a held key are dropped when the hot key was added with MOD_NOREPEAT.
    if (it == entries_.end() || !it->grabbed || (ev.repeat && !it->repeats)) return;
    // lParam carries the modifiers in its low word and the key in its high word: Ctrl+T gives
    // 0x0002 and 0x0054.
    platform_.queue().post(it->hwnd, WM_HOTKEY, static_cast<WPARAM>(it->id),
                           MAKELPARAM(it->modifiers, it->key));
}

bool HotKeys::pressedElsewhere(unsigned modifiers, unsigned key) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.modifiers == modifiers && e.key == key;
    });
    if (it == entries_.end()) return false;
    platform_.queue().post(it->hwnd, WM_HOTKEY, static_cast<WPARAM>(it->id),
                           MAKELPARAM(it->modifiers, it->key));
    return true;
}

}  // namespace win16

BOOL RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk) {
    if (!win16::Platform::exists()) return FALSE;
    return win16::Platform::current().windows().hotKeys().add(win16::toValue(hWnd), id, fsModifiers,
                                                              vk)
               ? TRUE
               : FALSE;
}

BOOL UnregisterHotKey(HWND hWnd, int id) {
    if (!win16::Platform::exists()) return FALSE;
    return win16::Platform::current().windows().hotKeys().remove(win16::toValue(hWnd), id) ? TRUE
                                                                                           : FALSE;
}
