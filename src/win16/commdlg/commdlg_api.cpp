// The COMMDLG calls of win16.h.
#include "commdlg/open_file_dialog.h"
#include "core/platform.h"
#include "win16.h"

// Answers FALSE without a dialog unless the structure size matches exactly and the path buffer has
// room.
BOOL GetOpenFileName(OPENFILENAME* lpofn) {
    if (!win16::Platform::exists() || !lpofn || lpofn->lStructSize != sizeof(OPENFILENAME) ||
        !lpofn->lpstrFile || lpofn->nMaxFile == 0)
        return FALSE;
    return win16::commdlg::runOpenFileDialog(*lpofn);
}
