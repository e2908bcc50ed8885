// The records behind HWND: window classes, windows and their non-client metrics.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "backend.h"
#include "bitmap.h"
#include "geometry.h"
#include "handles.h"
#include "win16.h"

namespace win16 {

struct WindowClass {
    WORD atom = 0;
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HandleValue brush = 0;  // 0: the background is never erased
    HandleValue cursor = 0;
    bool pointerTransparent = false;         // decoration: the pointer reaches the window under it
    SurfaceRole role = SurfaceRole::Window;  // of its top-level windows' surfaces
};

// The part of a window's outer rectangle that the platform draws: the border and, for a
// captioned window, the caption bar above the client area.
struct Insets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

constexpr int kBorderWidth = 1;
constexpr int kCaptionHeight = 19;  // below the top border; the client starts 20 pixels down

constexpr bool hasCaption(LONG style) {
    return (style & WS_CAPTION) == WS_CAPTION;
}
constexpr bool hasBorder(LONG style) {
    return (style & (WS_BORDER | WS_DLGFRAME)) != 0;
}

constexpr Insets nonClientInsets(LONG style) {
    if (!hasBorder(style)) return {};
    Insets in{kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth};
    if (hasCaption(style)) in.top += kCaptionHeight;
    return in;
}

// State that a built-in class (a control, a dialog) keeps for each of its windows; it goes
// with the window.
struct WindowData {
    virtual ~WindowData() = default;
};

struct Window {
    HandleValue handle = 0;
    const WindowClass* cls = nullptr;  // classes live as long as the platform
    std::string title;
    LONG style = 0;
    DWORD exStyle = 0;
    HINSTANCE instance = nullptr;
    HandleValue parent = 0;  // WS_CHILD windows only
    HandleValue owner = 0;   // top-level windows owned by another one (dialogs)
    int id = 0;              // a child's control id, from CreateWindow's menu argument
    // Outer rectangle: screen pixels for a top-level window, the parent's client
    // coordinates for a child.
    Rect frame;
    std::vector<HandleValue> children;  // top of the sibling order first
    bool visible = false;
    bool enabled = true;
    bool topmost = false;
    bool destroying = false;
    bool acceptFiles = false;              // DragAcceptFiles
    bool trackLeave = false;               // WM_MOUSELEAVE is due when the pointer leaves it
    std::vector<HandleValue> mouseRelays;  // tool tips that hear its mouse messages

    Region update;  // client coordinates
    bool erase = false;
    Region painting;  // taken by BeginPaint, until EndPaint

    // Top-level windows only: the pixels of the whole window and what changed since the
    // last present.
    Bitmap framebuffer;
    Region dirty;

    std::unique_ptr<WindowData> data;  // the class's own state, if it keeps any

    bool isChild() const { return parent != 0; }
    Insets insets() const { return nonClientInsets(style); }
    Rect clientRect() const {
        Insets in = insets();
        return {0, 0, std::max(0, frame.width() - in.left - in.right),
                std::max(0, frame.height() - in.top - in.bottom)};
    }
};

}  // namespace win16
