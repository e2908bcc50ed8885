// The EDIT class: a single-line field with a caret, a selection made with the mouse or
// with Shift and the arrow, Home and End keys, Backspace and Delete, a length limit
// (EM_LIMITTEXT), the modified flag that the user's changes set (EM_GETMODIFY,
// EM_SETMODIFY; WM_SETTEXT clears it) and EM_SETSEL. With ES_AUTOHSCROLL the text scrolls
// sideways to keep the caret in view; without it typing stops at the field's width.
// Every change by the user sends EN_CHANGE to the parent.
#pragma once

#include "win16.h"

namespace win16::controls {

constexpr char kEditClass[] = "EDIT";

LRESULT editProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace win16::controls
