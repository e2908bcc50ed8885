// The open-file dialog behind GetOpenFileName, made from the dialog manager and the
// platform's controls with a template built here.
//
// The file-name field, the files of the current folder that match the file type in use (or
// a pattern typed in the field), the folder list ("[..]" and the sub-folders; a double
// click or Enter goes in), the file-type and drive combos, OK and Cancel, and a Read Only
// box unless OFN_HIDEREADONLY. OK takes the field: a folder goes there, a pattern lists
// its files, a file ends the dialog. With OFN_PATHMUSTEXIST or OFN_FILEMUSTEXIST a name
// that does not exist is refused with a message box captioned with the dialog's title, and
// so is a path or name that does not fit the caller's buffers: nothing is ever cut.
#pragma once

#include "win16.h"

namespace win16::commdlg {

// Control ids, as the original platform's open-file dialog numbers them.
constexpr int kFileNameField = 1152;
constexpr int kFileList = 1120;
constexpr int kFolderList = 1121;
constexpr int kFolderText = 1088;
constexpr int kTypeCombo = 1136;
constexpr int kDriveCombo = 1137;
constexpr int kReadOnlyBox = 1040;

constexpr char kDefaultTitle[] = "Open";

// Runs the dialog for a record GetOpenFileName has checked; TRUE when a file was chosen
// and written back.
BOOL runOpenFileDialog(OPENFILENAME& ofn);

}  // namespace win16::commdlg
