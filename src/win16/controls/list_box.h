// The LISTBOX class: a column of text items, one of them selected, in a white well.
//
// LB_ADDSTRING appends an item (LBS_SORT keeps the items in order, ignoring letter case),
// LB_RESETCONTENT empties the list, LB_SETCURSEL / LB_GETCURSEL set and read the selection
// (LB_ERR for none or a bad index), LB_GETTEXT / LB_GETTEXTLEN / LB_GETCOUNT read the
// items, LB_SETTOPINDEX / LB_GETTOPINDEX the first row shown. The selection also follows
// the mouse (a press, and a drag while held) and the keys Up, Down, Home, End, Page Up,
// Page Down and a typed letter (the next item starting with it). A change made by the user
// sends LBN_SELCHANGE, a double click LBN_DBLCLK, both only with LBS_NOTIFY. When the items
// are more than the rows, a vertical scroll bar along the right edge scrolls the rows.
//
// A list box can also be the drop-down of a combo box: a pop-up LISTBOX given to the combo
// with attachToCombo. While it is dropped (beginDropDown) it holds the capture and the
// focus; the selection follows the pointer, and a release over an item or Enter chooses,
// a press outside it, Escape or the loss of the focus cancels. Either way it sends the
// combo kDropDownDone (wParam TRUE when chosen) and takes no more input until dropped
// again. It never notifies a parent.
#pragma once

#include "win16.h"

namespace win16::controls {

constexpr char kListBoxClass[] = "LISTBOX";

// Sent by a dropped list to its combo box when the user chose (wParam TRUE) or cancelled.
constexpr UINT kDropDownDone = WM_USER + 0x200;

// Rows are one line of the UI font, never less than the System font's 16 pixels.
int listItemHeight();
constexpr int kListScrollWidth = 16;

LRESULT listBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

void attachToCombo(HWND list, HWND combo);
void beginDropDown(HWND list);

}  // namespace win16::controls
