// The STATIC class: left, centred and right texts, icons (STM_SETICON), and black, grey and
// white rectangles and frames, chosen by the low four bits of the style. Statics take no
// input and send nothing. An icon handle that is no icon (0, or 1 for a file that is not a
// program) shows none.
#pragma once

#include "win16.h"

namespace win16::controls {

constexpr char kStaticClass[] = "STATIC";

LRESULT staticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace win16::controls
