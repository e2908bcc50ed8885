// Draws a message box's client area: its own caption bar, the icon, the text and the
// buttons, in the grey look of the platform's other windows. The pictures are drawn here
// from shapes; no image file is involved.
#pragma once

#include "gdi/draw_target.h"
#include "geometry.h"
#include "user/message_box_layout.h"

namespace win16 {

class FontService;

struct BoxPress {
    int button = 0;       // id of the button held down with the mouse, 0 for none
    bool inside = false;  // the pointer is over it, so it shows pushed in
};

// Paints `box` onto `target`, whose origin is the client area's top-left. Returns the
// bitmap pixels it may have changed.
Rect paintMessageBox(const DrawTarget& target, const BoxLayout& box, const BoxPress& press,
                     FontService& fonts);

}  // namespace win16
