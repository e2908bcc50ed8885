// The pointer's picture now, as the X server shows it (XFixes).
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <vector>

namespace e2e {

inline std::vector<unsigned long> cursorPixels(Display* display) {
    std::vector<unsigned long> out;
    if (XFixesCursorImage* shown = XFixesGetCursorImage(display)) {
        out.assign(shown->pixels, shown->pixels + shown->width * shown->height);
        XFree(shown);
    }
    return out;
}

}  // namespace e2e
