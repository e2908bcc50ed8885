// Application desktop toolbars (SHAppBarMessage): the platform's windows that reserve an edge
// of the screen. A reservation is the part of the window's rectangle on the screen, pulled to
// the edge, and is kept by the display until the toolbar gives it back: like the desktop it
// stands for, the display does not drop it when a program ends without doing so.
#pragma once

#include <map>
#include <optional>

#include "backend.h"
#include "handles.h"
#include "win16.h"

namespace win16 {

class Platform;

class AppBars {
  public:
    explicit AppBars(Platform& platform) : platform_(platform) {}

    UINT_PTR message(DWORD message, APPBARDATA& data);

  private:
    struct Registration {
        UINT callback = 0;
        std::optional<DesktopBar> bar;  // as the last ABM_SETPOS put it
        std::optional<UINT> autoHideEdge;
    };

    bool registered(HandleValue hwnd) const;
    RECT allowed(UINT edge, const RECT& proposed) const;
    UINT_PTR setAutoHide(HandleValue hwnd, UINT edge, bool on);
    void show(HandleValue hwnd);

    Platform& platform_;
    std::map<HandleValue, Registration> bars_;  // the registered windows
};

}  // namespace win16
