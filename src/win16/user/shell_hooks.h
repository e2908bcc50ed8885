// Shell hooks (RegisterShellHookWindow): the windows that hear of other programs' top-level
// windows appearing, closing, being minimized or restored (HSHELL_REDRAW) and activated,
// through the message RegisterWindowMessage("SHELLHOOK") names, wParam the HSHELL_ code and
// lParam the window. The first registration asks the display to follow those windows; before
// it, nothing is followed. RegisterWindowMessage's names live here too.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "backend.h"
#include "handles.h"
#include "win16.h"

namespace win16 {

class Platform;

class ShellHooks {
  public:
    explicit ShellHooks(Platform& platform) : platform_(platform) {}

    // RegisterWindowMessage: the same number for the same name (any case), from 0xC000 up;
    // 0 when they are used up.
    UINT registerMessage(const std::string& name);
    bool add(HandleValue hwnd);     // false for no window of ours, or one already hooked
    bool remove(HandleValue hwnd);  // false when it was not
    void forgetWindow(HandleValue hwnd) { remove(hwnd); }
    // An OtherWindow event of the display.
    void otherWindow(const Event& event);

  private:
    Platform& platform_;
    std::map<std::string, UINT> messages_;  // by the name in upper case
    std::vector<HandleValue> hooked_;
};

}  // namespace win16
