#include "controls/control_window.h"

#include <algorithm>
#include <cctype>

#include "core/platform.h"
#include "gdi/gdi.h"
#include "gdi/painter.h"
#include "user/window_manager.h"

namespace win16::controls {

// With no platform there is no window table to search, so the answer is null, as for a handle that
// is not found. The caller does not own the result and must not keep it past the window's life.
Window* windowOf(HWND hwnd) {
    return Platform::exists() ? Platform::current().windows().find(toValue(hwnd)) : nullptr;
}

LONG styleOf(HWND hwnd) {
    const Window* w = windowOf(hwnd);
    return w ? w->style : 0;
}

bool isEnabled(HWND hwnd) {
    const Window* w = windowOf(hwnd);
    return w && w->enabled;
}

// Either the visible flag or the WS_VISIBLE style counts as shown; a window being destroyed is out
// even when both are set.
bool isUsable(HWND hwnd) {
    const Window* w = windowOf(hwnd);
    return w && w->enabled && (w->visible || (w->style & WS_VISIBLE)) && !w->destroying;
}

// GetFocus returns null when no window has the focus, so without the first test a null handle
// would count as focused.
bool hasFocus(HWND hwnd) {
    return hwnd && GetFocus() == hwnd;
}

std::string textOf(HWND hwnd) {
    const Window* w = windowOf(hwnd);
    return w ? w->title : std::string{};
}

HWND parentOf(HWND hwnd) {
    const Window* w = windowOf(hwnd);
    return w ? fromValue<HWND>(w->parent) : nullptr;
}

std::vector<HWND> childrenInOrder(HWND parent) {
    std::vector<HWND> out;
    const Window* w = windowOf(parent);
    if (!w) return out;
    // The window manager keeps the newest child first.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        out.push_back(fromValue<HWND>(*it));
    return out;
}

static_assert(sizeof(LPARAM) >= 8, "WM_COMMAND keeps the notification code above the window");

// The code is widened before the shift, since shifting a 32-bit int by 32 is undefined. Window
// 0x1234 with code 0x300 gives 0x30000001234.
LPARAM commandLParam(HWND control, WORD code) {
    const auto window = static_cast<std::uint64_t>(toValue(control));
    return static_cast<LPARAM>(window | (static_cast<std::uint64_t>(code) << 32));
}

// SendMessage returns after the parent's handler has run, and that handler may change or destroy
// the control. Callers notify last or test the window again afterwards.
void notifyParent(HWND control, WORD code) {
    const Window* w = windowOf(control);
    if (!w || !w->parent) return;
    SendMessage(fromValue<HWND>(w->parent), WM_COMMAND, static_cast<WPARAM>(w->id & 0xFFFF),
                commandLParam(control, code));
}

// The coordinates are signed: with the mouse captured, a point left of or above the client area
// comes out negative.
Point pointOf(LPARAM lParam) {
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

void redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT setShownText(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    const LRESULT r = DefWindowProc(hwnd, WM_SETTEXT, wParam, lParam);
    redraw(hwnd);
    return r;
}

// --- Canvas ---------------------------------------------------------------------------------

Canvas::Canvas(HWND hwnd) : hwnd_(hwnd) {
    BeginPaint(hwnd, &ps_);
    RECT rc{};
    GetClientRect(hwnd, &rc);
    client_ = {rc.left, rc.top, rc.right, rc.bottom};
    if (ps_.hdc) target_ = Platform::current().gdi().target(toValue(ps_.hdc));
    // A target without a bitmap has nothing to draw on. Dropping it makes ok() false and turns the
    // shape and text calls into no-ops.
    if (target_ && !target_->bitmap) target_.reset();
}

// The report goes out while the device context is still open. EndPaint runs even when there was no
// target, to match BeginPaint.
Canvas::~Canvas() {
    if (target_ && !touched_.empty()) Platform::current().gdi().reportDrawn(*target_, touched_);
    EndPaint(hwnd_, &ps_);
}

void Canvas::fill(const Rect& r, Pixel colour) {
    if (!target_) return;
    Painter p(*target_);
    touched_ = touched_.unite(p.fill(r, colour));
}

void Canvas::frame(const Rect& r, Pixel colour) {
    fill({r.left, r.top, r.right, r.top + 1}, colour);
    fill({r.left, r.bottom - 1, r.right, r.bottom}, colour);
    fill({r.left, r.top, r.left + 1, r.bottom}, colour);
    fill({r.right - 1, r.top, r.right, r.bottom}, colour);
}

namespace {
// The light edges stop one pixel short, so the dark colour owns the top right and bottom left
// corners. For a box from 0 to 10, the light top covers x 0 to 8 and the dark right edge is x 9.
void bevel(Canvas& c, const Rect& r, Pixel light, Pixel dark) {
    c.fill({r.left, r.top, r.right - 1, r.top + 1}, light);
    c.fill({r.left, r.top, r.left + 1, r.bottom - 1}, light);
    c.fill({r.left, r.bottom - 1, r.right, r.bottom}, dark);
    c.fill({r.right - 1, r.top, r.right, r.bottom}, dark);
}
Rect inset(const Rect& r, int d) {
    return {r.left + d, r.top + d, r.right - d, r.bottom - d};
}
}  // namespace

void Canvas::raised(const Rect& r) {
    bevel(*this, r, look::kHighlight, look::kDarkShadow);
    bevel(*this, inset(r, 1), look::kFace, look::kShadow);
}

void Canvas::sunken(const Rect& r) {
    bevel(*this, r, look::kShadow, look::kHighlight);
    bevel(*this, inset(r, 1), look::kDarkShadow, look::kFace);
}

void Canvas::etched(const Rect& r) {
    // A box 100 wide and 2 high at y 10 gets grey on row 10 and white on row 11. If it is 1 high,
    // the white row falls just below the box.
    if (r.width() <= 2 || r.height() <= 2) {  // a line: grey, then white beside it
        const bool horizontal = r.width() >= r.height();
        const Rect first = horizontal ? Rect{r.left, r.top, r.right, r.top + 1}
                                      : Rect{r.left, r.top, r.left + 1, r.bottom};
        fill(first, look::kShadow);
        fill(horizontal ? first.offset(0, 1) : first.offset(1, 0), look::kHighlight);
        return;
    }
    // White goes first, shifted down and right, so that grey wins where the two frames cross.
    frame({r.left + 1, r.top + 1, r.right, r.bottom}, look::kHighlight);
    frame({r.left, r.top, r.right - 1, r.bottom - 1}, look::kShadow);
}

void Canvas::dotted(const Rect& r, Pixel colour) {
    for (int x = r.left; x < r.right; x += 2) {
        fill({x, r.top, x + 1, r.top + 1}, colour);
        fill({x, r.bottom - 1, x + 1, r.bottom}, colour);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        fill({r.left, y, r.left + 1, y + 1}, colour);
        fill({r.right - 1, y, r.right, y + 1}, colour);
    }
}

TextMetrics Canvas::measure(std::string_view text) {
    return Platform::current().fonts().measure(text);
}

void Canvas::text(const Rect& clip, Point at, std::string_view text, Pixel colour) {
    if (!target_ || text.empty()) return;
    // Works on a copy, so the narrower clip lasts for this call. The clip is shifted from client
    // to target coordinates: with origin (50, 20), {2, 0, 98, 20} becomes {52, 20, 148, 40}.
    DrawTarget t = *target_;
    t.clip = target_->clip.intersect(clip.offset(t.origin.x, t.origin.y));
    touched_ = touched_.unite(Platform::current().fonts().drawText(t, at, text, colour));
}

void Canvas::textIn(const Rect& box, std::string_view s, Pixel colour, int align) {
    const TextMetrics m = measure(s);
    int x = box.left;
    // Text wider than the box gets a start left of it, and the clip cuts both ends: 60 pixels
    // centred in 40 start at -10.
    if (align == 1) x = box.left + (box.width() - m.width) / 2;
    if (align == 2) x = box.right - m.width;
    text(box, {x, box.top + (box.height() - m.lineHeight) / 2}, s, colour);
}

void Canvas::disc(double cx, double cy, double radius, Pixel colour) {
    if (!target_) return;
    // The square leaves room around the disc for its soft edge. Centre 10 and radius 5.5 give left
    // 3 and size 14, which holds the span 4.5 to 15.5.
    const int left = static_cast<int>(cx - radius) - 1, top = static_cast<int>(cy - radius) - 1;
    const int size = static_cast<int>(2 * radius) + 3;
    const std::vector<std::uint8_t> mask =
        discCoverage(Rect::fromSize(left, top, size, size), cx, cy, radius);
    Painter p(*target_);
    touched_ = touched_.unite(p.drawCoverage({left, top}, {size, size}, mask.data(), size, colour));
}

// Draws through the device context instead of target_, so it adds nothing to touched_.
void Canvas::icon(Point at, HICON icon) {
    if (ps_.hdc) DrawIcon(ps_.hdc, at.x, at.y, icon);
}

}  // namespace win16::controls
