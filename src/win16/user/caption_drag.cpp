/*
 * Moves a captioned top-level window with the pointer, computing each position from the frame and
 * press point saved at the start, not from the previous move. A non-zero window_ marks a move in
 * progress: begin sets it, and finish, cancel and windowGone clear it through end, which also
 * releases the grab, while pointerTaken clears it alone.
 */
#include "user/caption_drag.h"

#include <algorithm>

#include "core/platform.h"
#include "user/window_manager.h"

namespace win16 {

namespace {

// The caption bar of a top-level window in screen pixels: inside the border, above the
// client area.
Rect captionBar(const Window& w) {
    const Insets in = w.insets();
    return {w.frame.left + kBorderWidth, w.frame.top + kBorderWidth, w.frame.right - kBorderWidth,
            w.frame.top + in.top};
}

}  // namespace

Rect draggedFrame(const Rect& start, Point press, Point at, Size screen) {
    const int width = start.width();
    const int keep = std::min(kCaptionKeptVisible, width);
    int left = start.left + at.x - press.x;
    int top = start.top + at.y - press.y;
    // With 32 pixels kept, a window 200 wide on a screen 800 wide has its left edge held to
    // -168..768. The inner max keeps the upper bound from falling below the lower one, which
    // std::clamp requires.
    left = std::clamp(left, keep - width, std::max(keep - width, screen.width - keep));
    top = std::clamp(top, 0, std::max(0, screen.height - kBorderWidth - kCaptionHeight));
    return Rect::fromSize(left, top, width, start.height());
}

bool CaptionDrag::begin(HandleValue hwnd, Point at) {
    WindowManager& windows = platform_.windows();
    const Window* w = windows.find(hwnd);
    if (!w || w->isChild() || !hasCaption(w->style) || !windows.acceptsInput(hwnd)) return false;
    if (!captionBar(*w).contains(at)) return false;
    if (active()) end();
    if (platform_.backend().beginMove(hwnd, at)) return true;  // the desktop moves it
    window_ = hwnd;
    start_ = w->frame;
    press_ = at;
    platform_.backend().grabPointer(hwnd);
    return true;
}

void CaptionDrag::moveTo(Point at) {
    if (!active()) return;
    const Rect next = draggedFrame(start_, press_, at, platform_.backend().screenSize());
    platform_.windows().setPos(window_, ZPlace::Top, 0, next,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CaptionDrag::finish() {
    end();
}

void CaptionDrag::cancel() {
    if (!active()) return;
    // end() zeroes window_, so the handle is saved for the setPos after it.
    const HandleValue hwnd = window_;
    end();
    platform_.windows().setPos(hwnd, ZPlace::Top, 0, start_,
                               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CaptionDrag::windowGone(HandleValue hwnd) {
    if (hwnd == window_) end();
}

void CaptionDrag::pointerTaken(SurfaceId surface) {
    // A non-zero surface other than the moving window lost some other grab, so the move goes on.
    if (!active() || (surface != 0 && surface != window_)) return;
    window_ = 0;  // the grab is gone already, or the program's capture holds it now
}

void CaptionDrag::end() {
    if (!active()) return;
    window_ = 0;
    platform_.backend().ungrabPointer();
}

}  // namespace win16
