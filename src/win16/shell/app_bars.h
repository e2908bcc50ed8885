// Application desktop toolbars (SHAppBarMessage): the platform's windows that reserve an edge
// of the screen. A reservation is the part of the window's rectangle on the screen, pulled to
// the edge, and is kept by the display until the toolbar gives it back: like the desktop it
// stands for, the display does not drop it when a program ends without doing so.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "backend.h"
#include "handles.h"
#include "win16.h"

namespace win16 {

class Platform;

class AppBars {
  public:
    explicit AppBars(Platform& platform) : platform_(platform) {}

    UINT_PTR message(DWORD message, APPBARDATA& data);
    // Other programs' bars changed: every registered bar hears ABN_POSCHANGED.
    void otherBarsChanged();

  private:
    struct Registration {
        UINT callback = 0;
        std::optional<DesktopBar> bar;  // as the last ABM_SETPOS put it
        std::optional<UINT> autoHideEdge;
    };

    bool registered(HandleValue hwnd) const;
    RECT allowed(HandleValue hwnd, UINT edge, const RECT& proposed);
    UINT_PTR setAutoHide(HandleValue hwnd, UINT edge, bool on);
    void show(HandleValue hwnd);
    void forgetDestroyed();

    Platform& platform_;
    std::map<HandleValue, Registration> bars_;  // the registered windows
};

// A bar along `edge` at `bar`, short of another program's bar along an edge at one of its
// ends that reserves `strip`.
Rect shortOf(const Rect& bar, ScreenEdge edge, ScreenEdge otherEdge, const Rect& strip);
// The bar moved against its edge of a screen of `screen`, keeping its depth: against the
// inner side of the bars among `others` along that edge that share some of its length, else
// against the screen's edge.
Rect againstEdge(const Rect& bar, ScreenEdge edge, Size screen,
                 const std::vector<DesktopBar>& others);

}  // namespace win16
