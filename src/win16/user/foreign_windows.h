// Handles for other programs' top-level windows, so that FindWindow can name the dock of
// another copy and ShowWindow can bring it into view.
//
// A foreign window gets a handle of its own kind (HandleKind::ForeignWindow) the first time
// the platform names it, and keeps it for the life of the platform; the id OtherPrograms
// gives it is what the handle stands for. Only the calls that say so accept these handles;
// every other call treats them as it treats any handle that is not one of its windows.
#pragma once

#include <memory>
#include <optional>

#include "handles.h"
#include "other_programs.h"

namespace win16 {

class Platform;

// Whether the display lets the platform reach other programs' windows (find, read, show,
// activate) and place them (their rectangles, the one under a point). Where it does not, the
// call that asked fails with ERROR_ACCESS_DENIED, as Windows answers a program that may not
// touch another's windows.
bool otherWindowsReachable(Platform& platform);
bool otherWindowsPlaceable(Platform& platform);

class ForeignWindows {
  public:
    // The handle of `window`, the same every time; 0 when the table is full.
    HandleValue handleFor(ForeignWindow window);
    std::optional<ForeignWindow> find(HandleValue handle) const;

  private:
    HandleTable<ForeignWindow> table_{HandleKind::ForeignWindow};
};

}  // namespace win16
