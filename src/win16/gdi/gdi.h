// GDI objects: device contexts, bitmaps and brushes, and the drawing calls on them.
#pragma once

#include <optional>

#include "core/handles.h"
#include "gdi/bitmap.h"
#include "gdi/draw_target.h"

namespace win16 {

class Platform;

class Gdi {
public:
    explicit Gdi(Platform& platform) : platform_(platform) {}

    // A new bitmap object holding `pixels`; its handle value (HBITMAP), 0 on failure.
    HandleValue addBitmap(Bitmap pixels) {
        (void)pixels;
        return 0;
    }
    // The target that a device context (HDC) draws to now, or nothing for a bad handle.
    std::optional<DrawTarget> target(HandleValue hdc) {
        (void)hdc;
        return std::nullopt;
    }
    // A device context drawing on window `hwnd`; for DcKind::Paint clipped to `paintClip`
    // (client coordinates). Its handle value (HDC), 0 for a bad window.
    HandleValue createWindowDc(HandleValue hwnd, DcKind kind, Region paintClip) {
        (void)hwnd, (void)kind, (void)paintClip;
        return 0;
    }
    // Frees a window or paint context; false for a bad handle.
    bool releaseDc(HandleValue hdc) {
        (void)hdc;
        return false;
    }
    // The colour of a brush (HBRUSH), or nothing for a bad handle.
    std::optional<Pixel> brushColor(HandleValue hbrush) const {
        (void)hbrush;
        return std::nullopt;
    }

private:
    Platform& platform_;
};

}  // namespace win16
