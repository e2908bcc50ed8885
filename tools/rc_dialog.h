// DIALOG statements of a resource script, compiled into the platform's dialog templates:
//
//   NAME DIALOG [memory options] x, y, cx, cy
//   [STYLE style] [CAPTION "text"] [CLASS "class"] [FONT points, "face"]
//   BEGIN                                  (or {)
//       CONTROL "text", id, class, style, x, y, cx, cy
//       LTEXT "text", id, x, y, cx, cy [, style]       (CTEXT, RTEXT, PUSHBUTTON,
//           DEFPUSHBUTTON, CHECKBOX, AUTOCHECKBOX, RADIOBUTTON, AUTORADIOBUTTON, GROUPBOX)
//       EDITTEXT id, x, y, cx, cy [, style]            (SCROLLBAR, LISTBOX)
//       ICON "name", id, x, y [, cx, cy [, style]]
//   END                                    (or })
//
// A style is names and numbers (decimal or 0x hex) joined with |; NOT name removes those
// bits. Every control gets WS_CHILD | WS_VISIBLE; the short forms add their own kind (LTEXT:
// SS_LEFT | WS_GROUP, PUSHBUTTON: BS_PUSHBUTTON | WS_TABSTOP, …) and the given style on
// top. Without STYLE a dialog is WS_POPUP | WS_BORDER | WS_SYSMENU; CAPTION adds
// WS_CAPTION, FONT adds DS_SETFONT. Ids are numbers, possibly negative, or IDOK / IDCANCEL.
#pragma once

#include <string>
#include <vector>

#include "rc_lexer.h"

namespace rc {

struct DialogResult {
    std::vector<unsigned char> bytes;  // the template, in the platform's binary form
    std::string error;                 // empty on success
    int errorLine = 0;
};

// Reads a DIALOG statement from its first token after the keyword to its END.
DialogResult compileDialog(Lexer& lexer);

}  // namespace rc
