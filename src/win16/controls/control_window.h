// What the built-in window classes (the controls and the dialogs) share: their state kept
// with each window, their place among their siblings, telling the parent, and painting a
// control's client area in the platform's raised grey look.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "font/font_service.h"
#include "gdi/colors.h"
#include "gdi/draw_target.h"
#include "geometry.h"
#include "handles.h"
#include "user/window.h"
#include "win16.h"

namespace win16::controls {

namespace look = win16::colors;

Window* windowOf(HWND hwnd);

// The state a class keeps for `hwnd`, or nullptr when it has none of type T.
template <typename T>
T* stateOf(HWND hwnd) {
    Window* w = windowOf(hwnd);
    return w ? dynamic_cast<T*>(w->data.get()) : nullptr;
}

// Gives `hwnd` its state; returns it, or nullptr for a window that is gone.
template <typename T>
T* attachState(HWND hwnd, std::unique_ptr<T> state) {
    Window* w = windowOf(hwnd);
    if (!w) return nullptr;
    T* raw = state.get();
    w->data = std::move(state);
    return raw;
}

// The state of `hwnd`, made from `args` when it has none yet: a control's first message
// gives it its state.
template <typename T, typename... Args>
T* ensureState(HWND hwnd, Args&&... args) {
    if (T* s = stateOf<T>(hwnd)) return s;
    return attachState(hwnd, std::make_unique<T>(std::forward<Args>(args)...));
}

LONG styleOf(HWND hwnd);
// The window's own enabled flag: a control looks disabled only when it is, not while a
// dialog opened over its own has its dialog disabled.
bool isEnabled(HWND hwnd);
// Enabled and shown itself, whether or not its dialog is shown yet.
bool isUsable(HWND hwnd);
bool hasFocus(HWND hwnd);
std::string textOf(HWND hwnd);
HWND parentOf(HWND hwnd);
// A window's children in the order they were made (template order in a dialog).
std::vector<HWND> childrenInOrder(HWND parent);

// WM_COMMAND's lParam for a notification from `control`: the window in the low 32 bits,
// the code above them.
LPARAM commandLParam(HWND control, WORD code);
void notifyParent(HWND control, WORD code);

Point pointOf(LPARAM lParam);
void redraw(HWND hwnd);
// WM_SETTEXT for a control that shows its window text: the text kept as any window keeps it,
// then the control drawn again.
LRESULT setShownText(HWND hwnd, WPARAM wParam, LPARAM lParam);

// Paints a control between BeginPaint and EndPaint: shapes through a painter clipped to the
// update region, text through the platform's fonts. What it wrote reaches the display.
class Canvas {
  public:
    explicit Canvas(HWND hwnd);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool ok() const { return target_.has_value(); }
    HDC hdc() const { return ps_.hdc; }
    Rect client() const { return client_; }

    void fill(const Rect& r, Pixel colour);
    void frame(const Rect& r, Pixel colour);  // one pixel inside r
    // Two-pixel bevel: white and grey raised, the reverse sunken.
    void raised(const Rect& r);
    void sunken(const Rect& r);
    // An etched line or frame: grey with white one pixel below and right of it.
    void etched(const Rect& r);
    void dotted(const Rect& r, Pixel colour);
    TextMetrics measure(std::string_view text);
    void text(const Rect& clip, Point at, std::string_view text, Pixel colour);
    // One line, vertically centred in `box` and placed by `align` (0 left, 1 centre, 2 right).
    void textIn(const Rect& box, std::string_view text, Pixel colour, int align);
    void icon(Point at, HICON icon);
    // An anti-aliased disc of `radius` pixels centred at `centre` (which may be fractional).
    void disc(double cx, double cy, double radius, Pixel colour);

  private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    std::optional<DrawTarget> target_;
    Rect client_;
    Rect touched_;
};

}  // namespace win16::controls
