// The SCROLLBAR class, as far as dialogs use it: two arrows and the track between them, no
// range and no thumb. A press on an arrow sends WM_HSCROLL (SBS_HORZ) or WM_VSCROLL
// (SBS_VERT) with SB_LINELEFT / SB_LINERIGHT to the parent, again after 400 ms and then
// every 50 ms while it is held over the arrow; a press on the track sends the page codes.
// The release sends SB_ENDSCROLL. lParam is the scroll bar's window.
#pragma once

#include "win16.h"

namespace win16::controls {

constexpr char kScrollBarClass[] = "SCROLLBAR";

LRESULT scrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace win16::controls
