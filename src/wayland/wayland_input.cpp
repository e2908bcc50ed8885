/*
 * Turns the seat's pointer and keyboard events into backend events and keeps the cursor shown over
 * the platform's surfaces. The listeners first set the event time through at, then call the
 * handler, which fills an Event and hands it to push_. Pointer events need the surface the last
 * enter set, and key events need both a focused surface and a compiled keymap. A held key is
 * remembered by onKey, and the owner drives its repeats through nextRepeat and repeatDue. Cursor
 * changes are stored and all go through applyCursor, which runs again at each enter of a known
 * surface.
 */
#include "wayland_input.h"

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "keysym_keys.h"
#include "wayland_surface.h"

namespace win16::wayland {

namespace {

const wl_pointer_listener kPointer = {
    [](void* data, wl_pointer*, std::uint32_t serial, wl_surface* s, wl_fixed_t x, wl_fixed_t y) {
        static_cast<Input*>(data)->onPointerEnter(serial, s, x, y);
    },
    [](void* data, wl_pointer*, std::uint32_t, wl_surface* s) {
        static_cast<Input*>(data)->onPointerLeave(s);
    },
    [](void* data, wl_pointer*, std::uint32_t time, wl_fixed_t x, wl_fixed_t y) {
        // The time is set first, because the event that onMotion pushes carries it.
        static_cast<Input*>(data)->at(time);
        static_cast<Input*>(data)->onMotion(x, y);
    },
    [](void* data, wl_pointer*, std::uint32_t serial, std::uint32_t time, std::uint32_t button,
       std::uint32_t state) {
        static_cast<Input*>(data)->at(time);
        static_cast<Input*>(data)->onButton(serial, button, state);
    },
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

const wl_keyboard_listener kKeyboard = {
    [](void* data, wl_keyboard*, std::uint32_t format, int fd, std::uint32_t size) {
        static_cast<Input*>(data)->onKeymap(format, fd, size);
    },
    [](void* data, wl_keyboard*, std::uint32_t serial, wl_surface* s, wl_array*) {
        static_cast<Input*>(data)->onKeyboardEnter(serial, s);
    },
    [](void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
        static_cast<Input*>(data)->onKeyboardLeave();
    },
    [](void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t time, std::uint32_t key,
       std::uint32_t state) {
        static_cast<Input*>(data)->at(time);
        static_cast<Input*>(data)->onKey(serial, key, state);
    },
    [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t d, std::uint32_t la, std::uint32_t lo,
       std::uint32_t g) { static_cast<Input*>(data)->onModifiers(d, la, lo, g); },
    [](void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
        static_cast<Input*>(data)->onRepeatInfo(rate, delay);
    },
};

}  // namespace

Input::Input(Display& display, int scale, std::function<Surface*(wl_surface*)> surfaceOf,
             std::function<void(Event)> push, Clock& clock)
    : display_(display),
      scale_(scale),
      surfaceOf_(std::move(surfaceOf)),
      push_(std::move(push)),
      clock_(clock) {
    xkb_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    cursorSurface_ = wl_compositor_create_surface(display_.compositor);
}

Input::~Input() {
    if (pointer_) wl_pointer_release(pointer_);
    if (keyboard_) wl_keyboard_release(keyboard_);
    // Only buffers made in setCursor are kept in cursorBuffer_. The arrow's buffer belongs to the
    // theme and goes with it, so nothing is destroyed twice.
    if (cursorBuffer_) wl_buffer_destroy(cursorBuffer_);
    wl_surface_destroy(cursorSurface_);
    if (theme_) wl_cursor_theme_destroy(theme_);
    if (state_) xkb_state_unref(state_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (xkb_) xkb_context_unref(xkb_);
}

void Input::bindSeat(wl_seat* seat) {
    seat_ = seat;
    display_.onSeatCapabilities = [this](std::uint32_t caps) { onCapabilities(caps); };
    // The capabilities may have come before this call, so those already known are applied at once.
    // seat_ has to be set by then, as the devices are got from it.
    onCapabilities(display_.seatCapabilities);
}

void Input::forget(SurfaceId id) {
    if (pointerSurface_ == id) {
        pointerSurface_ = 0;
        // pointerTarget_ is a plain pointer; left in place, the next motion would read the frame
        // of a surface that is gone.
        pointerTarget_ = nullptr;
    }
    if (keyboardSurface_ == id) {
        keyboardSurface_ = 0;
        held_.reset();
    }
}

void Input::onCapabilities(std::uint32_t caps) {
    bool pointer = caps & WL_SEAT_CAPABILITY_POINTER, keyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
    if (pointer && !pointer_) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &kPointer, this);
    } else if (!pointer && pointer_) {
        wl_pointer_release(pointer_);
        pointer_ = nullptr;
        // Once the device is released no leave event comes from it, so the pointer's surface is
        // cleared here.
        pointerSurface_ = 0;
        pointerTarget_ = nullptr;
    }
    if (keyboard && !keyboard_) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &kKeyboard, this);
    } else if (!keyboard && keyboard_) {
        wl_keyboard_release(keyboard_);
        keyboard_ = nullptr;
        keyboardSurface_ = 0;
        held_.reset();
    }
}

void Input::at(std::uint32_t serverTime) {
    eventTime_ = times_.toClock(serverTime, clock_.now());
}

// Button events bring no position of their own, so they take the one the last motion stored in
// pointerAt_.
Event Input::pointerEvent(EventKind kind) const {
    return {.kind = kind, .surface = pointerSurface_, .point = pointerAt_, .time = eventTime_};
}

void Input::onPointerEnter(std::uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    Surface* s = surfaceOf_(surface);
    // wl_pointer_set_cursor must name the serial of the latest enter, so it is stored before
    // applyCursor uses it.
    enterSerial_ = serial;
    pointerTarget_ = s;
    pointerSurface_ = s ? s->id() : 0;
    if (!s) return;
    applyCursor();
    onMotion(x, y);
}

void Input::onPointerLeave(wl_surface* surface) {
    Surface* s = surfaceOf_(surface);
    // Nothing is pushed for a surface the platform no longer knows, but the pointer state is
    // cleared either way.
    if (s && s->id() == pointerSurface_)
        push_({.kind = EventKind::PointerLeave, .surface = s->id()});
    pointerSurface_ = 0;
    pointerTarget_ = nullptr;
}

void Input::onMotion(wl_fixed_t x, wl_fixed_t y) {
    if (!pointerTarget_) return;
    const Rect& frame = pointerTarget_->frame();
    // Scaled before the fraction is cut, so half steps count: at scale 2 with frame.left 100, x =
    // 10.5 gives 100 + 21 = 121. Cutting first would give 120.
    pointerAt_ = {frame.left + static_cast<int>(wl_fixed_to_double(x) * scale_),
                  frame.top + static_cast<int>(wl_fixed_to_double(y) * scale_)};
    push_(pointerEvent(EventKind::PointerMove));
}

void Input::onButton(std::uint32_t serial, std::uint32_t button, std::uint32_t state) {
    int which = button == BTN_LEFT ? 1 : button == BTN_RIGHT ? 3 : 0;
    // Buttons other than left and right stop here and leave the stored serials as they were.
    if (!which || !pointerSurface_) return;
    bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
    lastSerial_ = serial;
    if (down) lastPressSerial_ = serial;
    Event e = pointerEvent(down ? EventKind::ButtonDown : EventKind::ButtonUp);
    e.button = which;
    push_(std::move(e));
}

void Input::onKeymap(std::uint32_t format, int fd, std::uint32_t size) {
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || !xkb_) {
        close(fd);
        return;
    }
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The descriptor is this client's to close on each path; the mapping stays valid without it.
    close(fd);
    if (map == MAP_FAILED) return;
    xkb_keymap* keymap =
        xkb_keymap_new_from_string(xkb_, static_cast<const char*>(map), XKB_KEYMAP_FORMAT_TEXT_V1,
                                   XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(map, size);
    // The old keymap is dropped only after the new one compiled, so a keymap that fails leaves the
    // keyboard working as before.
    if (!keymap) return;
    if (state_) xkb_state_unref(state_);
    if (keymap_) xkb_keymap_unref(keymap_);
    keymap_ = keymap;
    state_ = xkb_state_new(keymap_);
}

void Input::onKeyboardEnter(std::uint32_t serial, wl_surface* surface) {
    Surface* s = surfaceOf_(surface);
    keyboardSurface_ = s ? s->id() : 0;
    lastSerial_ = serial;
}

void Input::onKeyboardLeave() {
    keyboardSurface_ = 0;
    held_.reset();
}

void Input::onModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                        std::uint32_t group) {
    if (state_) xkb_state_update_mask(state_, depressed, latched, locked, 0, 0, group);
}

void Input::onRepeatInfo(std::int32_t rate, std::int32_t delay) {
    repeatRate_ = std::max(0, rate);
    repeatDelay_ = std::max(0, delay);
}

void Input::onKey(std::uint32_t serial, std::uint32_t code, std::uint32_t state) {
    lastSerial_ = serial;
    bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    key(code, down, false);
    xkb_keycode_t xkbCode = code + 8;  // evdev codes sit 8 below X's
    // The latest repeating key takes over: with A held, pressing B repeats B, and letting go of A
    // then changes nothing, as held_ is B. A key that does not repeat, such as Shift in usual
    // keymaps, leaves the held one going.
    if (down && repeatRate_ > 0 && keymap_ && xkb_keymap_key_repeats(keymap_, xkbCode)) {
        held_ = code;
        nextRepeat_ = clock_.now() + repeatDelay_;
    } else if (!down && held_ == code) {
        held_.reset();
    }
}

void Input::key(std::uint32_t code, bool down, bool repeat) {
    if (!state_ || !keyboardSurface_) return;
    xkb_keycode_t xkbCode = code + 8;
    // The key's name is its unshifted symbol; what it types follows the modifiers.
    const xkb_keysym_t* syms = nullptr;
    // Layout 0, level 0 ignores the modifiers: with a US layout, A and Shift+A give the same key
    // code, while the text below is "a" or "A".
    int n = xkb_keymap_key_get_syms_by_level(keymap_, xkbCode, 0, 0, &syms);
    unsigned vk = n > 0 ? keys::virtualKeyOfKeysym(syms[0]) : 0;
    Event e{.kind = down ? EventKind::KeyDown : EventKind::KeyUp,
            .surface = keyboardSurface_,
            .key = vk,
            .time = repeat ? clock_.now() : eventTime_,
            .repeat = repeat};
    if (down) {
        char text[64] = {};
        xkb_state_key_get_utf8(state_, xkbCode, text, sizeof text);
        e.text = text;
        if (e.text == "\x7f") e.text.clear();  // Delete types nothing
    }
    if (!repeat) xkb_state_update_key(state_, xkbCode, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    // Releases carry no text, so for a key without a virtual key code only presses that type
    // something are pushed.
    if (e.key == 0 && e.text.empty()) return;
    push_(std::move(e));
}

std::optional<Millis> Input::nextRepeat() const {
    if (!held_ || !keyboardSurface_) return std::nullopt;
    return nextRepeat_;
}

void Input::repeatDue(Millis now) {
    if (!held_ || now < nextRepeat_) return;
    key(*held_, true, true);
    // Counted from now and not from the time that was due, so a late call gives one repeat and no
    // burst. A rate of 25 gives 40 ms.
    nextRepeat_ = now + 1000 / std::max(1, repeatRate_);
}

void Input::setCursor(const IconImage* cursor) {
    arrow_ = !cursor;
    if (cursorBuffer_) wl_buffer_destroy(cursorBuffer_);
    cursorBuffer_ = nullptr;
    if (cursor && cursor->color.width() > 0) {
        const Bitmap& c = cursor->color;
        std::size_t size = static_cast<std::size_t>(c.width()) * c.height() * 4;
        int fd = memfd_create("win16-cursor", MFD_CLOEXEC);
        // A new memfd is empty and has to be sized before it is mapped. If a step fails,
        // cursorBuffer_ stays null and applyCursor shows the arrow.
        void* map = fd >= 0 && ftruncate(fd, static_cast<off_t>(size)) == 0
                        ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                        : MAP_FAILED;
        if (map != MAP_FAILED) {
            auto* out = static_cast<std::uint32_t*>(map);
            for (int y = 0; y < c.height(); ++y) {
                for (int x = 0; x < c.width(); ++x) {
                    std::size_t i = static_cast<std::size_t>(y) * c.width() + x;
                    Pixel p = c.at(x, y);
                    // A pixel past the end of the mask counts as opaque. Mask clear: 0x00FF0000
                    // becomes 0xFFFF0000. Mask set: 0 stays 0, fully transparent, and 0x00FFFFFF
                    // becomes 0xFF000000. Alpha is thus either full or 0 with no colour, as the
                    // premultiplied ARGB format needs.
                    bool through = i < cursor->mask.size() && cursor->mask[i];
                    // Where the image would invert the screen, which a compositor cannot
                    // do, it shows black, so the outline stays visible.
                    out[i] = !through ? 0xFF000000u | p : (p ? 0xFF000000u : 0);
                }
            }
            munmap(map, size);
            wl_shm_pool* pool = wl_shm_create_pool(display_.shm, fd, static_cast<int>(size));
            cursorBuffer_ = wl_shm_pool_create_buffer(pool, 0, c.width(), c.height(), c.width() * 4,
                                                      WL_SHM_FORMAT_ARGB8888);
            // The buffer keeps the pool's memory alive, so the pool can go at once.
            wl_shm_pool_destroy(pool);
            cursorHotspot_ = cursor->hotspot;
        }
        if (fd >= 0) close(fd);
    }
    applyCursor();
}

void Input::setCursorVisible(bool visible) {
    cursorVisible_ = visible;
    applyCursor();
}

void Input::applyCursor() {
    // With the pointer elsewhere there is nothing to set: the stored choice takes effect at the
    // next onPointerEnter.
    if (!pointer_ || !pointerSurface_) return;
    if (!cursorVisible_) {
        wl_pointer_set_cursor(pointer_, enterSerial_, nullptr, 0, 0);
        return;
    }
    wl_buffer* buffer = cursorBuffer_;
    Point hotspot = cursorHotspot_;
    if (arrow_ || !buffer) {
        // The theme is read the first time the arrow shows, not at start-up.
        if (!theme_) theme_ = wl_cursor_theme_load(nullptr, 24 * scale_, display_.shm);
        wl_cursor* arrow = theme_ ? wl_cursor_theme_get_cursor(theme_, "left_ptr") : nullptr;
        if (!arrow && theme_) arrow = wl_cursor_theme_get_cursor(theme_, "default");
        // A theme with neither name leaves the cursor as it was.
        if (!arrow || arrow->image_count == 0) return;
        wl_cursor_image* image = arrow->images[0];
        buffer = wl_cursor_image_get_buffer(image);
        hotspot = {static_cast<int>(image->hotspot_x), static_cast<int>(image->hotspot_y)};
    }
    wl_surface_set_buffer_scale(cursorSurface_, scale_);
    wl_surface_attach(cursorSurface_, buffer, 0, 0);
    wl_surface_damage_buffer(cursorSurface_, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(cursorSurface_);
    // The hotspot is kept in buffer pixels but sent in surface units: at scale 2, 8 becomes 4.
    wl_pointer_set_cursor(pointer_, enterSerial_, cursorSurface_, hotspot.x / scale_,
                          hotspot.y / scale_);
}

}  // namespace win16::wayland
