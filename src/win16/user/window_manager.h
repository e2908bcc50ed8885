// Windows: classes, the window tree, z-order, activation, capture, paint.
#pragma once

#include <optional>

#include "core/handles.h"
#include "gdi/draw_target.h"

namespace win16 {

class Platform;

class WindowManager {
public:
    explicit WindowManager(Platform& platform) : platform_(platform) {}

    // Where a window context of `kind` on window `hwnd` draws now. For DcKind::Paint,
    // `paintClip` is the update region taken by BeginPaint, in client coordinates.
    std::optional<DrawTarget> drawTarget(HandleValue hwnd, DcKind kind, const Region* paintClip) {
        (void)hwnd, (void)kind, (void)paintClip;
        return std::nullopt;
    }
    // Records that `rect` (surface pixels) of a top-level window's framebuffer changed; it
    // reaches the display when the loop next goes idle.
    void markDirty(SurfaceId surface, const Rect& rect) { (void)surface, (void)rect; }

private:
    Platform& platform_;
};

}  // namespace win16
