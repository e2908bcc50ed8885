// The dialog manager: dialogs made from templates and run modally on the thread's one
// message queue.
//
// How a modal dialog runs. DialogBox makes the dialog window, whose class procedure (the
// same for the platform's own dialog class and for BorDlg) hands every message to the
// program's dialog procedure first and does the default work when that returns FALSE.
// The items are created in template order, which is the tab order; WM_INITDIALOG follows,
// and when it returns non-zero the first enabled tab stop gets the focus. The owner's
// top-level window and every window that owns it in turn are then disabled (input that was
// waiting meets them disabled too, as the queue routes it only when it is taken), the
// dialog shown, and a nested loop takes every
// message of the program: key presses for the dialog go through its navigation first (Tab
// and Shift+Tab, Enter for the default button, Escape for IDCANCEL), everything else is
// dispatched as usual, so the owner's timers and paint keep going. EndDialog only marks the
// dialog; the loop sees the mark once the message in hand is done, enables the chain again,
// destroys the dialog, gives the owner back the focus and returns the result. A quit
// request ends the loop too and stays queued, so every loop around this one ends in turn.
#pragma once

#include <optional>

#include "dialog_template.h"
#include "geometry.h"
#include "user/window.h"
#include "win16.h"

namespace win16 {

constexpr char kDialogClass[] = "Win16Dialog";

// DialogBox's result when the dialog cannot be made.
constexpr int kDialogFailed = -1;

struct DialogState : WindowData {
    DLGPROC proc = nullptr;
    bool ended = false;
    int result = 0;
};

// The procedure of every dialog class.
LRESULT dialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The dialog state of `hwnd`, or nullptr when it is no dialog.
DialogState* dialogStateOf(HWND hwnd);

// Runs a dialog from a template in memory; DialogBox's result.
int dialogBoxIndirect(HINSTANCE instance, const DialogTemplate& tmpl, HWND owner, DLGPROC proc,
                      LPARAM param = 0);

// The outer rectangle of a dialog: the template position counted from `origin` (the
// owner's client area on the screen), the client size plus the frame, then moved as little
// as needed to lie wholly on the screen (its top-left corner wins when it is too large).
// A dialog that the move would put over its `owner` (its outer rectangle; empty for none)
// goes on beside it instead, where the screen has room for it there: a dialog of a window
// along the screen's edge opens next to that window rather than on top of it.
Rect placeDialog(const DialogTemplate& tmpl, Point origin, Insets frame, Size screen,
                 const Rect& owner = {});

// Navigation keys for `dialog`: handles `msg` and returns true when it is a key press that
// the dialog itself takes (Tab, Shift+Tab, Enter, Escape) and is addressed to the dialog or
// one of its controls.
bool dialogKey(HWND dialog, const MSG& msg);

}  // namespace win16
