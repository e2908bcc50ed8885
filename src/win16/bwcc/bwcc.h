// The custom control classes of "BWCC.DLL", registered when the program loads that library
// (through the kernel's library hooks, which installBwcc sets when the platform starts), for
// the instance of the library; their styles are in include/bwcc_styles.h:
// - BorDlg: a dialog class; dialogs made with it work as the platform's own.
// - BorCheck, BorRadio: check boxes and radio buttons, the BUTTON class's styles.
// - BorShade: decoration that takes no input and sends nothing: a frame with an optional
//   title (style 1), a horizontal line (2) or a vertical line (3), etched into the face.
//   It erases nothing and the pointer passes through it, so controls that lie inside a
//   frame stay visible and clickable whatever their order in the template.
// - BorBtn: a push button; with BBS_OWNERDRAW its owner draws it through WM_DRAWITEM, and a
//   click sends WM_COMMAND with its id as for any button.
// Class names compare without regard to case, as all class names do.
#pragma once

#include <string_view>

#include "bwcc_styles.h"
#include "win16.h"

namespace win16 {

class Platform;

constexpr std::string_view kBwccModule = "BWCC.DLL";

// Registers the classes whenever the program loads the library.
void installBwcc(Platform& platform);

}  // namespace win16
