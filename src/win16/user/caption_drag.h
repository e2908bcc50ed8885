// Moving a top-level window by its caption bar. The press is first offered to the desktop
// (Backend::beginMove): a desktop that moves windows itself reports where the window went.
// Elsewhere the platform, which draws the caption, moves the window: a left press on the bar of an
// enabled, captioned window takes the pointer (the backend's grab, not the program's capture: the
// program hears nothing of it), each move puts the window where the pointer's offset from the press
// says, and the release leaves it there. Escape puts it back where it was. Whatever else takes the
// pointer away ends the move where it stands: the program's SetCapture, the grab lost to another
// program, the window hidden or destroyed. Every way out releases the grab.
//
// The window keeps part of its caption on the screen, so it can always be taken again.
#pragma once

#include "backend.h"
#include "geometry.h"
#include "handles.h"

namespace win16 {

class Platform;

class CaptionDrag {
  public:
    explicit CaptionDrag(Platform& platform) : platform_(platform) {}

    bool active() const { return window_ != 0; }
    // A left press at screen point `at` on top-level window `hwnd`: starts a move when the
    // point lies on its caption bar; whether it did.
    bool begin(HandleValue hwnd, Point at);
    void moveTo(Point at);
    void finish();  // the button came up
    void cancel();  // Escape: back to the start
    // The window is going or being hidden.
    void windowGone(HandleValue hwnd);
    // The pointer was taken: `surface` lost the grab (0: by the program itself).
    void pointerTaken(SurfaceId surface);

  private:
    void end();

    Platform& platform_;
    HandleValue window_ = 0;
    Rect start_;   // the window's frame at the press
    Point press_;  // the press point on the screen
};

// The part of a caption bar that stays on the screen however far it is dragged.
constexpr int kCaptionKeptVisible = 32;

// Where a window that was at `start` when the pointer was pressed at `press` goes for the
// pointer at `at`: moved by the pointer's offset, kept with its caption reachable on `screen`.
Rect draggedFrame(const Rect& start, Point press, Point at, Size screen);

}  // namespace win16
