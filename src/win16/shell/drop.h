// Files dropped onto the program's windows: the HDROP records behind WM_DROPFILES.
//
// deliverDrop (called for a backend's Drop event) finds the visible window under the screen
// point, climbs to the nearest window that accepts files (DragAcceptFiles: the window
// itself, or a parent) and takes input now (enabled, so not behind a modal dialog), and posts it
// WM_DROPFILES with wParam a new HDROP and lParam 0. The record keeps the names as the display gave
// them (absolute Unix paths) and the point in that window's client coordinates. Names that are not
// absolute paths, or hold a NUL, are no file names and are left out; at most kMaxDroppedFiles names
// of at most kMaxDropPath bytes are taken, and at most kMaxLiveDrops records may wait for
// DragFinish at once. A drop that no window accepts, or that keeps no name, delivers nothing
// (false).
//
// What the program sees (DragQueryFile):
// - index 0xFFFF (or -1): the number of names;
// - a name as a DOS path (Paths::toDos within 127 characters), its length returned. A name
//   that cannot be shown so (too long, a control character, no drive maps it) stays in the
//   list but reads as the empty string with the result 0, so the program can tell the user;
//   the platform never cuts or changes it.
// - a buffer too small for the whole name receives the empty string and nothing of the
//   name, and the result is the length needed (without the terminating zero), so a result
//   of nSize or more means nothing was copied. A NULL buffer asks for the length alone.
// DragQueryPoint gives the point and TRUE when it lies in the client area. DragFinish frees
// the record: the handle is stale from then on and every call with it fails.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend.h"
#include "geometry.h"
#include "handles.h"
#include "uri_list.h"

namespace win16 {

class Platform;

constexpr std::size_t kMaxLiveDrops = 256;
constexpr std::size_t kMaxDosName = 127;

struct DropFiles {
    std::vector<std::string> unixPaths;
    Point point;  // client coordinates of the receiving window
    bool inClient = false;
};

class DropTable {
  public:
    HandleValue add(DropFiles drop);
    const DropFiles* find(HandleValue hdrop) const { return table_.get(hdrop); }
    bool finish(HandleValue hdrop);
    std::size_t live() const { return table_.size(); }

  private:
    HandleTable<DropFiles> table_{HandleKind::Drop};
    std::deque<HandleValue> order_;  // live records, oldest first
};

// Hands files dropped at `screenPoint` to the accepting window there; see above.
bool deliverDrop(Platform& platform, Point screenPoint, std::vector<std::string> unixPaths,
                 SurfaceId surface = 0);

// The name of file `index` of a drop as the program sees it, or nothing when it cannot be
// shown as a DOS path.
std::optional<std::string> droppedName(Platform& platform, const DropFiles& drop,
                                       std::size_t index);

}  // namespace win16
