// Application desktop toolbars (SHAppBarMessage): the platform's windows that reserve an edge
// of the screen. A reservation is the part of the window's rectangle on the screen, pulled to
// the edge, and is kept by the display until the toolbar gives it back: like the desktop it
// stands for, the display does not drop it when a program ends without doing so.
#pragma once

#include <map>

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
    bool registered(HandleValue hwnd) const;
    RECT allowed(UINT edge, const RECT& proposed);

    Platform& platform_;
    std::map<HandleValue, UINT> callbacks_;  // registered windows and their messages
};

// A bar along `edge` at `bar`, kept off another program's bar along `otherEdge` that
// reserves `strip`: beside it on the same edge, short of it on an edge at its end.
Rect offOtherBar(const Rect& bar, ScreenEdge edge, ScreenEdge otherEdge, const Rect& strip);

}  // namespace win16
