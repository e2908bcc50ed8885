// Where a device context draws: a pixel store, the device origin of logical (0, 0) in it,
// and the clip in its pixels. Window contexts resolve their target at every use, since a
// window's framebuffer changes when the window is resized.
#pragma once

#include "backend.h"
#include "bitmap.h"
#include "geometry.h"

namespace win16 {

enum class DcKind {
    Memory,  // draws into the selected bitmap
    Window,  // whole window, origin at the outer corner of the border
    Client,  // client area
    Paint,   // client area clipped to the update region taken by BeginPaint
};

struct DrawTarget {
    Bitmap* bitmap = nullptr;
    Point origin;           // bitmap pixel of logical (0, 0)
    Region clip;            // bitmap pixels; drawing outside is discarded
    SurfaceId surface = 0;  // top-level window to present after drawing; 0 for memory
};

}  // namespace win16
