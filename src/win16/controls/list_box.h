// The LISTBOX class: a list of texts with one selected, kept sorted with LBS_SORT. A click
// selects; the arrow, Page, Home and End keys move the selection and a letter jumps to the
// next item that begins with it; with WS_VSCROLL a strip of two arrows on the right side
// scrolls when there are more items than rows. With LBS_NOTIFY the parent hears
// LBN_SELCHANGE when the user changes the selection and LBN_DBLCLK on a double click.
#pragma once

#include "win16.h"

namespace win16::controls {

constexpr char kListBoxClass[] = "LISTBOX";

LRESULT listBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace win16::controls
