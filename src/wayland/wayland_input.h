// The seat's pointer and keyboard as backend events. Pointer positions come surface-local and
// go out in screen pixels, from where the platform placed the surface; keys go through
// xkbcommon with the compositor's keymap, and held keys repeat by the client's own timer at
// the rate the compositor asks (repeat_info). The pointer and keyboard are bound again when
// the seat's capabilities change, as they do when a device comes or goes. The cursor is the
// platform's own image on a cursor surface; the standard arrow is the cursor theme's.
#pragma once

#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "backend.h"
#include "server_time.h"
#include "wayland_display.h"

namespace win16::wayland {

class Surface;

class Input {
  public:
    // `surfaceOf` finds the platform's surface of a wl_surface (nullptr: not one of ours);
    // `push` queues an event.
    Input(Display& display, int scale, std::function<Surface*(wl_surface*)> surfaceOf,
          std::function<void(Event)> push, Clock& clock);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    void bindSeat(wl_seat* seat);
    // The serial of the latest press or key, which moves, grabs and activations name.
    std::uint32_t lastSerial() const { return lastSerial_; }
    std::uint32_t lastPressSerial() const { return lastPressSerial_; }
    SurfaceId pointerSurface() const { return pointerSurface_; }
    SurfaceId keyboardSurface() const { return keyboardSurface_; }
    // Forgets a surface that goes.
    void forget(SurfaceId id);

    void setCursor(const IconImage* cursor);  // nullptr: the standard arrow
    void setCursorVisible(bool visible);

    // When the held key repeats next, if one is held; repeats that are due are queued.
    std::optional<Millis> nextRepeat() const;
    void repeatDue(Millis now);

    // Listener entry points.
    void at(std::uint32_t serverTime);  // the time of the event being read
    void onCapabilities(std::uint32_t caps);
    void onPointerEnter(std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y);
    void onPointerLeave(wl_surface* surface);
    void onMotion(wl_fixed_t x, wl_fixed_t y);
    void onButton(std::uint32_t serial, std::uint32_t button, std::uint32_t state);
    void onKeymap(std::uint32_t format, int fd, std::uint32_t size);
    void onKeyboardEnter(std::uint32_t serial, wl_surface* surface);
    void onKeyboardLeave();
    void onKey(std::uint32_t serial, std::uint32_t key, std::uint32_t state);
    void onModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                     std::uint32_t group);
    void onRepeatInfo(std::int32_t rate, std::int32_t delay);

  private:
    Event pointerEvent(EventKind kind) const;
    void key(std::uint32_t code, bool down, bool repeat);
    void applyCursor();

    Display& display_;
    int scale_;
    std::function<Surface*(wl_surface*)> surfaceOf_;
    std::function<void(Event)> push_;
    Clock& clock_;
    ServerTime times_;
    Millis eventTime_ = 0;

    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    SurfaceId pointerSurface_ = 0;
    Surface* pointerTarget_ = nullptr;
    Point pointerAt_;  // screen pixels
    std::uint32_t enterSerial_ = 0;
    std::uint32_t lastSerial_ = 0;
    std::uint32_t lastPressSerial_ = 0;

    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    SurfaceId keyboardSurface_ = 0;
    int repeatRate_ = 25;  // per second; 0: no repeat
    int repeatDelay_ = 600;
    std::optional<std::uint32_t> held_;
    Millis nextRepeat_ = 0;

    wl_surface* cursorSurface_ = nullptr;
    wl_buffer* cursorBuffer_ = nullptr;
    Point cursorHotspot_;
    bool cursorVisible_ = true;
    bool arrow_ = true;
    wl_cursor_theme* theme_ = nullptr;
};

}  // namespace win16::wayland
