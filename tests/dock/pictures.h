// Checks of what the dock shows, in client coordinates of the dock (the surface image holds
// the 1-pixel border too). Each returns the first difference as text, or "" when the picture
// is as expected; pixels outside the image are skipped, so a square cut by the screen's edge
// is checked as far as it shows; with `clientOnly` the border is skipped as well.
#pragma once

#include <string>

#include "dock_run.h"

namespace dock_test {

std::string Hex(win16::Pixel p);
bool IsIcon(HICON h);

// The 38 x 38 button face at (left, top), without the 32 x 32 icon area unless asked.
std::string FaceDifference(const win16::Bitmap& image, int left, int top, bool withIconArea,
                           bool clientOnly = false);
// A rectangle of one colour.
std::string AreaDifference(const win16::Bitmap& image, int left, int top, int width, int height,
                           win16::Pixel colour, bool clientOnly = false);
// An icon's picture at (left, top).
std::string IconDifference(const win16::Bitmap& image, int left, int top, const win16::Bitmap& icon,
                           bool clientOnly = false);
// A slot with `icon` (a bare face when it is no icon) at (left, top).
std::string SlotFaceDifference(const win16::Bitmap& image, int left, int top, HICON icon,
                               bool clientOnly = false);
// Whether the pointer shows the cursor `hcursor`.
bool ShowsCursor(const win16::PointerState& pointer, HCURSOR hcursor);
// Slot i as the paint draws it from the slot array: the plain background when it is empty,
// else its face and icon.
std::string SlotDifference(const win16::Bitmap& image, int i);
// Every slot of the array that has a square on the screen.
std::string DockDifference(const win16::Bitmap& image);

}  // namespace dock_test
