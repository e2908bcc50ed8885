// Double clicks: a press arms the detector for its window and button; a second press of the
// same button on the same window within the double-click time and distance becomes a
// double click and disarms it, so a third press starts over. Only classes with CS_DBLCLKS
// see double clicks; others get two plain presses.
#include "user/input_router.h"

#include <cstdlib>

#include "core/platform.h"
#include "user/window_manager.h"

namespace win16 {

namespace {

constexpr int kLeft = 1;
constexpr int kRight = 3;
constexpr unsigned kHitClient = 1;  // the hit-test code of the client area

WPARAM flagOf(int button) {
    if (button == kLeft) return MK_LBUTTON;
    if (button == kRight) return MK_RBUTTON;
    return 0;
}

}  // namespace

void InputRouter::route(const Event& ev, RingQueue<InputMessage>& out) {
    if (ev.kind == EventKind::KeyDown || ev.kind == EventKind::KeyUp)
        key(ev, out);
    else if (ev.kind == EventKind::PointerLeave)
        platform_.windows().pointerLeft(ev.surface);
    else
        pointer(ev, out);
}

// When the user gave the input, where the display says so: input read only after the program
// was busy (a launch waiting for its window) keeps its own time, which GetMessageTime tells. A
// second press that a window manager held before it let it through, or that a busy program read
// late, is still the double click the user made.
Millis givenAt(const Event& ev, Millis now) {
    return ev.time > 0 && ev.time <= now ? ev.time : now;
}

DWORD inputTime(const Event& ev, Millis now) {
    return static_cast<DWORD>(givenAt(ev, now));
}

UINT InputRouter::buttonMessage(const Event& ev, HandleValue target, Millis now) {
    bool left = ev.button == kLeft;
    if (ev.kind == EventKind::ButtonUp) return left ? WM_LBUTTONUP : WM_RBUTTONUP;
    const Settings& s = platform_.settings();
    const Window* w = platform_.windows().find(target);
    bool wantsDouble = w && (w->cls->style & CS_DBLCLKS);
    bool close = last_.armed && last_.hwnd == target && last_.button == ev.button &&
                 now - last_.time <= s.doubleClickMillis &&
                 std::abs(ev.point.x - last_.point.x) <= s.doubleClickDistance &&
                 std::abs(ev.point.y - last_.point.y) <= s.doubleClickDistance;
    if (close && wantsDouble) {
        last_.armed = false;
        return left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
    }
    last_ = {target, ev.button, now, ev.point, true};
    return left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
}

void InputRouter::pointer(const Event& ev, RingQueue<InputMessage>& out) {
    WindowManager& windows = platform_.windows();
    WPARAM flag = flagOf(ev.button);
    if (ev.kind != EventKind::PointerMove && !flag) return;  // middle and wheel buttons
    if (ev.kind == EventKind::ButtonDown) buttons_ |= flag;
    if (ev.kind == EventKind::ButtonUp) buttons_ &= ~flag;

    windows.pointerOver(windows.windowAt(ev.point, ev.surface));
    if (captionDrag(ev)) return;
    HandleValue target = windows.capture();
    std::optional<Point> client;
    if (target) {
        client = windows.screenToClient(target, ev.point);
    } else {
        target = windows.windowAt(ev.point, ev.surface);
        client = windows.screenToClient(target, ev.point);
        // Border and caption belong to the platform; the program hears its client area.
        if (!client || !windows.find(target)->clientRect().contains(*client)) {
            if (ev.kind == EventKind::ButtonDown && ev.button == kLeft) pressOnFrame(target, ev);
            return;
        }
    }
    if (!client || !windows.acceptsInput(target)) return;
    // Outside a capture the window under the pointer chooses the cursor (its class cursor
    // through DefWindowProc), so a cursor a program set does not outlive its use.
    if (!windows.capture()) {
        UINT mouseMessage = ev.kind == EventKind::PointerMove ? WM_MOUSEMOVE
                            : ev.kind == EventKind::ButtonDown
                                ? (ev.button == kLeft ? WM_LBUTTONDOWN : WM_RBUTTONDOWN)
                                : (ev.button == kLeft ? WM_LBUTTONUP : WM_RBUTTONUP);
        windows.send(target, WM_SETCURSOR, static_cast<WPARAM>(target),
                     MAKELPARAM(kHitClient, mouseMessage));
        if (!windows.acceptsInput(target)) return;  // the procedure may have closed it
    }

    // The platform's clock: one time base for clicks, timers and MSG.
    Millis now = platform_.backend().clock().now();
    UINT message = ev.kind == EventKind::PointerMove ? WM_MOUSEMOVE
                                                     : buttonMessage(ev, target, givenAt(ev, now));
    if (ev.kind == EventKind::ButtonDown) windows.activateTopLevelOf(target);
    MSG msg{};
    msg.hwnd = fromValue<HWND>(target);
    msg.message = message;
    msg.wParam = buttons_ | ((ev.modifiers & MOD_SHIFT) ? MK_SHIFT : 0) |
                 ((ev.modifiers & MOD_CONTROL) ? MK_CONTROL : 0);
    msg.lParam = MAKELPARAM(static_cast<unsigned>(client->x), static_cast<unsigned>(client->y));
    msg.time = inputTime(ev, now);
    msg.pt = {ev.point.x, ev.point.y};
    out.push_back({msg, {}});
}

// While a window moves by its caption, the pointer is the move's alone.
bool InputRouter::captionDrag(const Event& ev) {
    CaptionDrag& drag = platform_.windows().captionDrag();
    if (!drag.active()) return false;
    if (ev.kind == EventKind::PointerMove) drag.moveTo(ev.point);
    if (ev.kind == EventKind::ButtonUp && ev.button == kLeft) drag.finish();
    return true;
}

void InputRouter::pressOnFrame(HandleValue target, const Event& ev) {
    WindowManager& windows = platform_.windows();
    if (!target || windows.capture() || !windows.captionDrag().begin(target, ev.point)) return;
    // A desktop that moves the window itself keeps the release to itself.
    if (!windows.captionDrag().active()) buttons_ &= ~MK_LBUTTON;
    windows.activateTopLevelOf(target);
    last_.armed = false;  // a press on the caption is no first click of the client's
}

void InputRouter::key(const Event& ev, RingQueue<InputMessage>& out) {
    WindowManager& windows = platform_.windows();
    if (windows.captionDrag().active()) {
        if (ev.kind == EventKind::KeyDown && ev.key == VK_ESCAPE) windows.captionDrag().cancel();
        if (ev.kind == EventKind::KeyDown && ev.key == VK_RETURN) windows.captionDrag().finish();
        return;
    }
    HandleValue target = windows.focus();
    if (!target) target = windows.active();
    if (!target || !windows.acceptsInput(target)) return;
    Millis now = platform_.backend().clock().now();
    MSG msg{};
    msg.hwnd = fromValue<HWND>(target);
    msg.message = ev.kind == EventKind::KeyDown ? WM_KEYDOWN : WM_KEYUP;
    msg.wParam = ev.key;
    msg.lParam = ev.kind == EventKind::KeyDown ? 1 : static_cast<LPARAM>(0xC0000001u);
    msg.time = inputTime(ev, now);
    out.push_back({msg, ev.kind == EventKind::KeyDown ? ev.text : std::string{}});
}

}  // namespace win16
