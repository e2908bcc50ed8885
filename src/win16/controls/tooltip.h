// The tool-tip control (TOOLTIPS_CLASS): a small pop-up that names the tool under the pointer
// once the pointer has rested on it.
//
// A program registers its tools with TTM_ADDTOOL: rectangles of a window's client area, or a
// whole window with TTF_IDISHWND, each with its text or LPSTR_TEXTCALLBACK, for which the
// tool's window is asked with WM_NOTIFY / TTN_GETDISPINFO each time the tip shows. With
// TTF_SUBCLASS the control hears the tool window's mouse messages itself (the window manager
// relays them as they are delivered); otherwise the program hands them over with
// TTM_RELAYEVENT. TTM_NEWTOOLRECT moves a tool, TTM_DELTOOL removes it.
//
// The pointer resting on a tool for the initial delay (the double-click time unless
// TTM_SETDELAYTIME says otherwise) shows the tip below the pointer, kept on the screen. It
// goes after the auto-pop delay (ten times the initial one), at a press of any button, when
// the pointer leaves the tool, and with TTM_POP; after a press or the auto-pop the tool shows
// no tip again until the pointer has left it. No tip shows while a button is held. A timer
// runs only while the pointer is on a tool, so a pointer elsewhere costs nothing.
//
// The control is a pop-up of the desktop's Tip role: never activated, never framed, above
// every window. Its window text is the tip it shows.
#pragma once

#include "win16.h"

namespace win16 {

class Platform;

namespace controls {

LRESULT tooltipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Registers TOOLTIPS_CLASS; InitCommonControls calls it.
void registerTooltipClass(Platform& platform);

}  // namespace controls
}  // namespace win16
