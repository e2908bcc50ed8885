// Application desktop toolbars (SHAppBarMessage): the platform's windows that reserve an edge
// of the screen. A reservation is the part of the window's rectangle on the screen, pulled to
// the edge, and is kept by the display until the toolbar gives it back: like the desktop it
// stands for, the display does not drop it when a program ends without doing so.
#pragma once

#include <map>

#include "handles.h"
#include "win16.h"

namespace win16 {

class Platform;

class AppBars {
  public:
    explicit AppBars(Platform& platform) : platform_(platform) {}

    UINT_PTR message(DWORD message, APPBARDATA& data);

  private:
    bool registered(HandleValue hwnd) const;
    RECT allowed(UINT edge, const RECT& proposed) const;

    Platform& platform_;
    std::map<HandleValue, UINT> callbacks_;  // registered windows and their messages
};

}  // namespace win16
