// Hot keys (RegisterHotKey): a key combination that reaches one window of the program as
// WM_HOTKEY whichever window, of this program or another, has the focus. The backend takes
// the combination from the display; one that another program holds is refused, with one
// line on stderr naming it, and stays that program's. A window's hot keys go with it.
//
// A display without global hot keys (Wayland) refuses every one (ERROR_NOT_SUPPORTED), and
// one line says what stands in for them: the compositor's own binding that runs
// "pellamor --slot N". The refused combinations are kept as asked, so such a request, which
// reaches the platform through the slot socket (core/slot_requests.h), does what the
// combination would have done.
#pragma once

#include <string>
#include <vector>

#include "backend.h"
#include "handles.h"

namespace win16 {

class Platform;

class HotKeys {
  public:
    explicit HotKeys(Platform& platform) : platform_(platform) {}

    // `modifiers` MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN and MOD_NOREPEAT bits, `key` a
    // virtual key. False when the combination is taken already, here or by another program.
    bool add(HandleValue hwnd, int id, unsigned modifiers, unsigned key);
    bool remove(HandleValue hwnd, int id);
    void forgetWindow(HandleValue hwnd);
    // The backend's HotKey event: WM_HOTKEY is posted to the combination's window.
    void pressed(const Event& ev);
    // A combination asked for from outside (pellamor --slot): WM_HOTKEY as if it was pressed,
    // taken or only asked for; false when no window asked for it.
    bool pressedElsewhere(unsigned modifiers, unsigned key);

  private:
    struct Entry {
        HandleValue hwnd;
        int id;
        unsigned modifiers;  // without MOD_NOREPEAT
        unsigned key;
        bool repeats;
        bool grabbed;  // the display took it; false: asked for on a display without hot keys
    };

    void drop(std::vector<Entry>::iterator it);

    Platform& platform_;
    std::vector<Entry> entries_;
    bool toldNoHotKeys_ = false;
};

// "Ctrl+Alt+Shift+Super+T": how a combination is named to the user.
std::string hotKeyName(unsigned modifiers, unsigned key);

}  // namespace win16
