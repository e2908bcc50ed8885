// Hot keys (RegisterHotKey): a key combination that reaches one window of the program as
// WM_HOTKEY whichever window, of this program or another, has the focus. The backend takes
// the combination from the display; one that another program holds is refused, with one
// line on stderr naming it, and stays that program's. A window's hot keys go with it.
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

  private:
    struct Entry {
        HandleValue hwnd;
        int id;
        unsigned modifiers;  // without MOD_NOREPEAT
        unsigned key;
        bool repeats;
    };

    void drop(std::vector<Entry>::iterator it);

    Platform& platform_;
    std::vector<Entry> entries_;
};

// "Ctrl+Alt+Shift+Super+T": how a combination is named to the user.
std::string hotKeyName(unsigned modifiers, unsigned key);

}  // namespace win16
