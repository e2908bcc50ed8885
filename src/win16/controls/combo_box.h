// The COMBOBOX class, drop-down list kind (CBS_DROPDOWNLIST): a sunken field that shows the
// chosen item and a button that drops the list of items below the field.
//
// The items live in a pop-up list box of the class ComboLBox, owned by the dialog (made with
// the combo, gone with it) and shown to the desktop as a drop-down menu; CB_ADDSTRING,
// CB_RESETCONTENT, CB_GETCOUNT, CB_GETLBTEXT and CB_GETLBTEXTLEN act on it, CB_SETCURSEL /
// CB_GETCURSEL set and read the choice (CB_ERR for none). A template's height is the field and the
// dropped list together: the combo keeps the field's height and gives the rest to the list. A press
// on the combo (or F4) drops the list; there the pointer or the arrow keys pick and a release over
// an item or Enter chooses, a press outside or Escape closes it unchanged. Up, Down, Home, End and
// a typed letter change the choice while the list is closed. Every change of the choice by the user
// sends CBN_SELCHANGE.
#pragma once

#include "win16.h"

namespace win16 {

class Platform;

namespace controls {

constexpr char kComboBoxClass[] = "COMBOBOX";
constexpr char kComboListClass[] = "ComboLBox";  // a LISTBOX in a drop-down's surface

LRESULT comboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The dropped list of a combo box, or nullptr.
HWND comboListOf(HWND combo);

// Registers LISTBOX, ComboLBox and COMBOBOX.
void registerListClasses(Platform& platform);

}  // namespace controls
}  // namespace win16
