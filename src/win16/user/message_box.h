// MessageBox: a modal box built the way a program would build one, on the platform's own
// public calls.
//
// The box is a WS_POPUP | WS_BORDER window of an internal class, topmost, centred on its
// owner (or on the screen) and kept on the screen; it draws its own caption bar, icon,
// text and buttons. While it runs, the owner is disabled and a nested GetMessage loop
// serves every window of the program; the loop itself handles the box's paint, keys and
// mouse, so the box's state lives in the MessageBox call and the class procedure is
// DefWindowProc but for WM_CLOSE, which counts as Escape. A WM_QUIT that arrives meanwhile
// ends the box and is posted again for the outer loop. Afterwards the owner is enabled
// again and gets the focus back.
#pragma once

#include <string>
#include <vector>

#include "win16.h"

namespace win16 {

// The private message the box's class procedure posts when the box is asked to close.
constexpr UINT kMessageBoxClose = WM_USER + 0x7B01;

constexpr char kMessageBoxClass[] = "Win16MessageBox";

// The texts of the message boxes that are open, as a screen reader would
// read them: what the user is told, for the tests.
std::vector<std::string> openMessageBoxTexts();

}  // namespace win16
