// What the drawing calls need of the windows: whether one is there, the pixels a window's
// device context draws on, and which of a surface's pixels changed. The window manager (user/)
// provides them, so GDI, below it, sees no window of its own.
#pragma once

#include <optional>

#include "backend.h"
#include "gdi/draw_target.h"
#include "handles.h"

namespace win16 {

class WindowSurfaces {
  public:
    virtual bool isWindow(HandleValue hwnd) const = 0;
    // The target a window context of `kind` draws on; for DcKind::Paint clipped to
    // `paintClip`. Nothing when the window is gone.
    virtual std::optional<DrawTarget> drawTarget(HandleValue hwnd, DcKind kind,
                                                 const Region* paintClip) = 0;
    virtual void markDirty(SurfaceId surface, const Rect& rect) = 0;

  protected:
    ~WindowSurfaces() = default;
};

}  // namespace win16
