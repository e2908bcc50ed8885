/*
 * A Wayland client that also plays the user: it sends pointer and keyboard input through virtual
 * devices, notes which of its own windows received it, and reads outputs back as pixels. The
 * TestClient constructor binds the globals, then creates the virtual devices, upon which the seat
 * offers the pointer and keyboard that bring the events back. Handlers run while roundtrip() or
 * dispatchUntil() dispatches, so what a test reads is as fresh as the last of these calls. A
 * TestWindow enters itself in the client's list, through which input finds it, and must be
 * destroyed before the client whose connection it uses.
 */
#include "test_client.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace e2e {

// An unnamed file in memory that lives as long as a descriptor or mapping of it does, so callers
// may close theirs once it is handed over. Returns -1 on failure, with nothing left open.
int sharedMemoryFile(std::size_t size) {
    int fd = memfd_create("pellamor-test", MFD_CLOEXEC);
    if (fd < 0) return -1;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

namespace {

// Binding a higher version than offered is a protocol error that ends the connection; a higher one
// than wanted could bring events the listeners have no handler for. Wanted 5 and offered 8 binds
// 5, wanted 3 and offered 2 binds 2.
template <typename T>
T* bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
        std::uint32_t offered, std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

// In this and the following tables an entry's position decides which event it handles, in the
// protocol's order. libwayland calls the entry without checking for null, so events of no interest
// get an empty function.
const wl_registry_listener kRegistry = {
    [](void* data, wl_registry* r, std::uint32_t name, const char* interface, std::uint32_t v) {
        static_cast<TestClient*>(data)->onGlobal(r, name, interface, v);
    },
    [](void* data, wl_registry*, std::uint32_t name) {
        static_cast<TestClient*>(data)->onGlobalRemove(name);
    },
};

// Position and size here are in the compositor's layout, after scaling, the coordinates that
// movePointer uses. The name is what output() looks for.
const zxdg_output_v1_listener kXdgOutput = {
    [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
        auto* o = static_cast<TestOutput*>(data);
        o->logical.x = x;
        o->logical.y = y;
    },
    [](void* data, zxdg_output_v1*, std::int32_t w, std::int32_t h) {
        auto* o = static_cast<TestOutput*>(data);
        o->logical.width = w;
        o->logical.height = h;
    },
    [](void*, zxdg_output_v1*) {},
    [](void* data, zxdg_output_v1*, const char* name) {
        static_cast<TestOutput*>(data)->name = name;
    },
    [](void*, zxdg_output_v1*, const char*) {},
};

// The output is bound at version 2 at most, which brings the scale; the last two entries belong to
// later versions. That is why the name comes from xdg-output.
const wl_output_listener kOutput = {
    [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
       const char*, const char*, std::int32_t) {},
    [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {},
    [](void*, wl_output*) {},
    [](void* data, wl_output*, std::int32_t factor) {
        static_cast<TestOutput*>(data)->scale = factor;
    },
    [](void*, wl_output*, const char*) {},
    [](void*, wl_output*, const char*) {},
};

const wl_seat_listener kSeat = {
    [](void* data, wl_seat*, std::uint32_t caps) {
        static_cast<TestClient*>(data)->onCapabilities(caps);
    },
    [](void*, wl_seat*, const char*) {},
};

// A button event does not say which surface it is for, so the enter event before it has to be
// remembered.
const wl_pointer_listener kPointer = {
    [](void* data, wl_pointer*, std::uint32_t, wl_surface* s, wl_fixed_t, wl_fixed_t) {
        static_cast<TestClient*>(data)->onPointerEnter(s);
    },
    [](void* data, wl_pointer*, std::uint32_t, wl_surface*) {
        static_cast<TestClient*>(data)->onPointerLeave();
    },
    [](void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {},
    [](void* data, wl_pointer*, std::uint32_t serial, std::uint32_t, std::uint32_t button,
       std::uint32_t state) { static_cast<TestClient*>(data)->onButton(serial, button, state); },
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    [](void*, wl_pointer*) {},
    [](void*, wl_pointer*, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

// The keymap's descriptor belongs to the receiver and would leak if it were not closed. The map
// itself is not needed, as keys are recorded by their raw codes.
const wl_keyboard_listener kKeyboard = {
    [](void*, wl_keyboard*, std::uint32_t, int fd, std::uint32_t) { close(fd); },
    [](void* data, wl_keyboard*, std::uint32_t, wl_surface* s, wl_array*) {
        static_cast<TestClient*>(data)->onKeyboardEnter(s);
    },
    [](void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
        static_cast<TestClient*>(data)->onKeyboardLeave();
    },
    [](void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
       std::uint32_t state) { static_cast<TestClient*>(data)->onKey(key, state); },
    [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
       std::uint32_t) {},
    [](void*, wl_keyboard*, std::int32_t, std::int32_t) {},
};

// The compositor may take a client that leaves pings unanswered for hung. The answer goes out
// during dispatching, so a test that stops dispatching for long stops answering.
const xdg_wm_base_listener kWmBase = {
    [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

}  // namespace

TestClient::TestClient(const SwaySession& session) {
    display_ = wl_display_connect(session.waylandDisplay().c_str());
    if (!display_) throw std::runtime_error("cannot connect to " + session.waylandDisplay());
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistry, this);
    roundtrip();  // the globals
    roundtrip();  // the outputs' names and rectangles
    // Checked before the managers are used below, so that a missing protocol gives a clear message
    // and not a call on null.
    if (!compositor_ || !shm_ || !seat_ || !wmBase_ || !outputManager_ || !pointerManager_ ||
        !keyboardManager_ || !screencopy_ || !dataDeviceManager_)
        throw std::runtime_error("the compositor lacks a protocol the test harness needs");
    // The headless sway has no input devices of its own; these two give the seat its pointer and
    // keyboard.
    virtualPointer_ =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointerManager_, seat_);
    virtualKeyboard_ =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(keyboardManager_, seat_);
    // The protocol wants a keymap before the first key, and a key sent without one is an error.
    sendKeymap();
    roundtrip();  // the seat's capabilities, now with both devices
    // The first round trip delivers the capabilities, whose handler asks for the pointer and
    // keyboard; this one lets sway handle those requests.
    roundtrip();
}

TestClient::~TestClient() {
    if (virtualPointer_) zwlr_virtual_pointer_v1_destroy(virtualPointer_);
    if (virtualKeyboard_) zwp_virtual_keyboard_v1_destroy(virtualKeyboard_);
    for (auto& o : outputs_) {
        if (o->xdgOutput) zxdg_output_v1_destroy(o->xdgOutput);
        wl_output_destroy(o->output);
    }
    if (pointer_) wl_pointer_destroy(pointer_);
    if (keyboard_) wl_keyboard_destroy(keyboard_);
    // Lets sway handle the requests above and delivers the last events while the globals still
    // exist.
    wl_display_roundtrip(display_);
    // wl_proxy_destroy frees just the client's side and sends no request; the disconnect below
    // ends the server's. Globals that were not bound are null and passed over.
    for (void* global : {static_cast<void*>(compositor_), static_cast<void*>(shm_),
                         static_cast<void*>(seat_), static_cast<void*>(dataDeviceManager_),
                         static_cast<void*>(wmBase_), static_cast<void*>(outputManager_),
                         static_cast<void*>(pointerManager_), static_cast<void*>(keyboardManager_),
                         static_cast<void*>(screencopy_), static_cast<void*>(registry_)})
        if (global) wl_proxy_destroy(static_cast<wl_proxy*>(global));
    wl_display_disconnect(display_);
}

void TestClient::onGlobal(wl_registry* r, std::uint32_t name, const char* interface,
                          std::uint32_t v) {
    std::string i = interface;
    if (i == wl_compositor_interface.name) {
        compositor_ = bind<wl_compositor>(r, name, &wl_compositor_interface, v, 4);
    } else if (i == wl_shm_interface.name) {
        shm_ = bind<wl_shm>(r, name, &wl_shm_interface, v, 1);
    } else if (i == wl_seat_interface.name && !seat_) {
        seat_ = bind<wl_seat>(r, name, &wl_seat_interface, v, 5);
        wl_seat_add_listener(seat_, &kSeat, this);
    } else if (i == wl_data_device_manager_interface.name) {
        dataDeviceManager_ =
            bind<wl_data_device_manager>(r, name, &wl_data_device_manager_interface, v, 3);
    } else if (i == xdg_wm_base_interface.name) {
        wmBase_ = bind<xdg_wm_base>(r, name, &xdg_wm_base_interface, v, 2);
        xdg_wm_base_add_listener(wmBase_, &kWmBase, this);
    } else if (i == zxdg_output_manager_v1_interface.name) {
        outputManager_ =
            bind<zxdg_output_manager_v1>(r, name, &zxdg_output_manager_v1_interface, v, 3);
        // Globals may come in either order. Outputs that came before the manager get their xdg
        // output here, later ones in the wl_output branch below.
        for (auto& o : outputs_) {
            o->xdgOutput = zxdg_output_manager_v1_get_xdg_output(outputManager_, o->output);
            zxdg_output_v1_add_listener(o->xdgOutput, &kXdgOutput, o.get());
        }
    } else if (i == zwlr_virtual_pointer_manager_v1_interface.name) {
        pointerManager_ = bind<zwlr_virtual_pointer_manager_v1>(
            r, name, &zwlr_virtual_pointer_manager_v1_interface, v, 1);
    } else if (i == zwp_virtual_keyboard_manager_v1_interface.name) {
        keyboardManager_ = bind<zwp_virtual_keyboard_manager_v1>(
            r, name, &zwp_virtual_keyboard_manager_v1_interface, v, 1);
    } else if (i == zwlr_screencopy_manager_v1_interface.name) {
        screencopy_ =
            bind<zwlr_screencopy_manager_v1>(r, name, &zwlr_screencopy_manager_v1_interface, v, 3);
    } else if (i == wl_output_interface.name) {
        // Held by pointer because the listeners keep its address, which must not change when the
        // vector grows.
        auto o = std::make_unique<TestOutput>();
        // The registry's number for this output, which is all that onGlobalRemove is given to find
        // it by.
        o->globalName = name;
        o->output = bind<wl_output>(r, name, &wl_output_interface, v, 2);
        wl_output_add_listener(o->output, &kOutput, o.get());
        if (outputManager_) {
            o->xdgOutput = zxdg_output_manager_v1_get_xdg_output(outputManager_, o->output);
            zxdg_output_v1_add_listener(o->xdgOutput, &kXdgOutput, o.get());
        }
        outputs_.push_back(std::move(o));
    }
}

// Called for removed globals of whatever kind; a number that belongs to no output is ignored.
void TestClient::onGlobalRemove(std::uint32_t name) {
    auto it = std::find_if(outputs_.begin(), outputs_.end(),
                           [&](const auto& o) { return o->globalName == name; });
    if (it == outputs_.end()) return;
    if ((*it)->xdgOutput) zxdg_output_v1_destroy((*it)->xdgOutput);
    wl_output_destroy((*it)->output);
    outputs_.erase(it);
}

// The seat may announce its capabilities again when its devices change; the checks for null keep
// it to one pointer and one keyboard. An object stays when its capability goes.
void TestClient::onCapabilities(std::uint32_t caps) {
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !pointer_) {
        pointer_ = wl_seat_get_pointer(seat_);
        wl_pointer_add_listener(pointer_, &kPointer, this);
    }
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !keyboard_) {
        keyboard_ = wl_seat_get_keyboard(seat_);
        wl_keyboard_add_listener(keyboard_, &kKeyboard, this);
    }
}

// Null for a surface that is not in the list, such as that of a window whose destructor has
// already taken it out.
TestWindow* TestClient::windowOf(wl_surface* surface) const {
    for (TestWindow* w : windows)
        if (w->surface() == surface) return w;
    return nullptr;
}

void TestClient::onPointerEnter(wl_surface* surface) {
    pointerWindow_ = windowOf(surface);
}
void TestClient::onPointerLeave() {
    pointerWindow_ = nullptr;
}
// Releases are not recorded. The serial of the press is kept for startDrag, since a compositor
// starts a drag only for a press it knows.
void TestClient::onButton(std::uint32_t serial, std::uint32_t button, std::uint32_t state) {
    if (state != WL_POINTER_BUTTON_STATE_PRESSED) return;
    lastPressSerial_ = serial;
    if (pointerWindow_) pointerWindow_->presses.push_back(button);
}
void TestClient::onKeyboardEnter(wl_surface* surface) {
    keyboardWindow_ = windowOf(surface);
}
void TestClient::onKeyboardLeave() {
    keyboardWindow_ = nullptr;
}
// Records presses alone, so one tapKey adds one entry to the focused window.
void TestClient::onKey(std::uint32_t key, std::uint32_t state) {
    if (state == WL_KEYBOARD_KEY_STATE_PRESSED && keyboardWindow_)
        keyboardWindow_->keys.push_back(key);
}

// On return sway has handled the requests sent so far, and the events it sent before its answer
// have reached their handlers.
void TestClient::roundtrip() {
    if (wl_display_roundtrip(display_) < 0)
        throw std::runtime_error("the test's Wayland connection failed");
}

// Tests `done` before the clock, so a condition that already holds gives true even with a limit of
// 0. A lost connection throws, whereas running out of time gives false.
bool TestClient::dispatchUntil(const std::function<bool()>& done, int millis) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    while (!done()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        end - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) return false;
        while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
        // Sends what `done` or a handler queued; otherwise the poll could wait for the answer to a
        // request that never left.
        wl_display_flush(display_);
        pollfd pfd{wl_display_get_fd(display_), POLLIN, 0};
        // Waits 20 ms at most, since `done` may depend on more than Wayland events and has to be
        // asked again. With 50 ms left the waits are 20, 20 and 10.
        if (poll(&pfd, 1, static_cast<int>(std::min<long long>(left, 20))) > 0) {
            // A successful prepare_read must be followed by a read or a cancel. Reading just
            // queues the events; their handlers run in dispatch_pending below.
            wl_display_read_events(display_);
        } else {
            wl_display_cancel_read(display_);
        }
        if (wl_display_dispatch_pending(display_) < 0)
            throw std::runtime_error("the test's Wayland connection failed");
    }
    return true;
}

// The pointer is good until the output is removed, which can happen in a later dispatch.
const TestOutput* TestClient::output(const std::string& name) const {
    for (const auto& o : outputs_)
        if (o->name == name) return o.get();
    return nullptr;
}

void TestClient::movePointer(int x, int y) {
    // Absolute moves map onto the box around every output.
    int right = 1, bottom = 1;
    // The position is sent as a fraction of this box. With two outputs of 1024 side by side, right
    // is 2048, and x 1536 is three quarters of it, the middle of the second. Starting from 1 keeps
    // the extent from being zero.
    for (const auto& o : outputs_) {
        right = std::max(right, o->logical.x + o->logical.width);
        bottom = std::max(bottom, o->logical.y + o->logical.height);
    }
    zwlr_virtual_pointer_v1_motion_absolute(
        virtualPointer_, nextTime(), static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
        static_cast<std::uint32_t>(right), static_cast<std::uint32_t>(bottom));
    // A frame closes a group of pointer events that belong together.
    zwlr_virtual_pointer_v1_frame(virtualPointer_);
    pointerX_ = x;
    pointerY_ = y;
    roundtrip();
}

// Acts wherever the pointer is. `button` is a Linux input event code, and a press needs its
// release later or the button stays down.
void TestClient::pressButton(unsigned button, bool down) {
    zwlr_virtual_pointer_v1_button(
        virtualPointer_, nextTime(), button,
        down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(virtualPointer_);
    roundtrip();
}

// Moves first, so that the surface at this point has the pointer before the press arrives.
void TestClient::click(int x, int y, unsigned button) {
    movePointer(x, y);
    pressButton(button, true);
    sleepMillis(30);
    pressButton(button, false);
}

// The second press follows the first after about 90 ms, 30 held and 60 between, plus the round
// trips. Longer pauses risk leaving the time in which a program takes two clicks for a double one.
void TestClient::doubleClick(int x, int y) {
    click(x, y);
    sleepMillis(60);
    click(x, y);
}

// Makes the way in small moves, so a program sees motion and not a single jump. The start itself
// is not visited, while the last step lands exactly on the end: 0 to 100 in 3 steps gives 33, 66
// and 100.
void TestClient::glidePointer(int fromX, int fromY, int toX, int toY, int steps) {
    for (int i = 1; i <= steps; ++i) {
        movePointer(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
        sleepMillis(15);
    }
}

void TestClient::sendKeymap() {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // A fixed layout, so that a key code means the same on whatever machine the tests run.
    xkb_rule_names names{"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap =
        context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
    if (!text) throw std::runtime_error("xkbcommon cannot make a US keymap (is xkb-data there?)");
    // Counts the closing zero, because the keymap is passed as a zero-terminated string.
    std::size_t size = std::strlen(text) + 1;
    int fd = sharedMemoryFile(size);
    bool written = fd >= 0 && pwrite(fd, text, size, 0) == static_cast<ssize_t>(size);
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    if (!written) throw std::runtime_error("cannot write the test keyboard's keymap");
    zwp_virtual_keyboard_v1_keymap(virtualKeyboard_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                   static_cast<std::uint32_t>(size));
    // libwayland duplicates a descriptor when it queues the request, so this one can go at once.
    close(fd);
}

// `key` is an evdev code, without the offset of 8 that XKB key codes have.
void TestClient::pressKey(unsigned key, bool down) {
    zwp_virtual_keyboard_v1_key(
        virtualKeyboard_, nextTime(), key,
        down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    roundtrip();
}

void TestClient::tapKey(unsigned key) {
    pressKey(key, true);
    sleepMillis(20);
    pressKey(key, false);
}

namespace {

// What a frame's events have said so far; capture() waits on these flags.
struct Capture {
    std::uint32_t format = 0, width = 0, height = 0, stride = 0;
    bool bufferKnown = false, listed = false, ready = false, failed = false, yInvert = false;
};

const zwlr_screencopy_frame_v1_listener kFrame = {
    [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
       std::uint32_t height, std::uint32_t stride) {
        // Replaces the whole struct: bufferKnown becomes true and the other flags go back to
        // false. It relies on the buffer event coming ahead of the ones that set them.
        auto* c = static_cast<Capture*>(data);
        *c = Capture{format, width, height, stride, true};
    },
    [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
        static_cast<Capture*>(data)->yInvert = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
    },
    [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {
        static_cast<Capture*>(data)->ready = true;
    },
    [](void* data, zwlr_screencopy_frame_v1*) { static_cast<Capture*>(data)->failed = true; },
    [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t,
       std::uint32_t) {},
    [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {},
    [](void* data, zwlr_screencopy_frame_v1*) { static_cast<Capture*>(data)->listed = true; },
};

}  // namespace

// Works in two waits: sway first says which buffer layout it wants, then fills a buffer made to
// that layout. A failure at either stage throws.
Screenshot TestClient::capture(const std::string& outputName) {
    const TestOutput* target = output(outputName);
    if (!target) throw std::runtime_error("no output " + outputName + " to capture");
    // The frame's handlers write to this local, so the frame is destroyed before the function
    // returns.
    Capture c;
    // The 0 asks for no cursor to be laid over the picture. A pointer that sway draws into the
    // output itself can still show.
    zwlr_screencopy_frame_v1* frame =
        zwlr_screencopy_manager_v1_capture_output(screencopy_, 0, target->output);
    zwlr_screencopy_frame_v1_add_listener(frame, &kFrame, &c);
    // From version 3 on, a closing event ends the list of buffer kinds. Before that there is none,
    // and waiting for it would use up the whole time limit.
    bool v3 = zwlr_screencopy_frame_v1_get_version(frame) >= 3;
    dispatchUntil([&] { return c.failed || (c.bufferKnown && (c.listed || !v3)); });
    if (!c.bufferKnown || c.failed) {
        zwlr_screencopy_frame_v1_destroy(frame);
        throw std::runtime_error("screencopy offered no shared-memory buffer");
    }
    // Uses the stride, not the width, as rows may be padded. At 1024x768 with a stride of 4096 it
    // is 3145728 bytes.
    std::size_t size = static_cast<std::size_t>(c.stride) * c.height;
    int fd = sharedMemoryFile(size);
    void* map = fd >= 0 ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : nullptr;
    if (map == MAP_FAILED || !map) throw std::runtime_error("cannot map a screencopy buffer");
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, static_cast<std::int32_t>(c.width),
                                                  static_cast<std::int32_t>(c.height),
                                                  static_cast<std::int32_t>(c.stride), c.format);
    zwlr_screencopy_frame_v1_copy(frame, buffer);
    dispatchUntil([&] { return c.ready || c.failed; });
    Screenshot shot;
    if (c.ready) {
        shot.width = static_cast<int>(c.width);
        shot.height = static_cast<int>(c.height);
        shot.pixels.resize(static_cast<std::size_t>(shot.width) * shot.height);
        // These formats keep red in the lowest byte, the reverse of the 0xRRGGBB that a Screenshot
        // holds.
        bool bgr = c.format == WL_SHM_FORMAT_XBGR8888 || c.format == WL_SHM_FORMAT_ABGR8888;
        for (int y = 0; y < shot.height; ++y) {
            // An inverted picture has its bottom row first: at a height of 768, row 0 of the shot
            // is row 767 of the buffer.
            int row = c.yInvert ? shot.height - 1 - y : y;
            const auto* src = reinterpret_cast<const std::uint32_t*>(
                static_cast<const char*>(map) + static_cast<std::size_t>(row) * c.stride);
            for (int x = 0; x < shot.width; ++x) {
                // Drops the alpha or unused byte, so that a pixel compares equal to a plain colour
                // such as 0x000080.
                std::uint32_t p = src[x] & 0xFFFFFF;
                // Swaps red and blue and leaves green in place: navy, read as 0x800000, becomes
                // 0x000080.
                if (bgr) p = ((p & 0xFF) << 16) | (p & 0xFF00) | (p >> 16);
                shot.pixels[static_cast<std::size_t>(y) * shot.width + x] = p;
            }
        }
    }
    // Released before the outcome is checked, so a failed copy lets go of the same things as a
    // good one.
    wl_buffer_destroy(buffer);
    wl_shm_pool_destroy(pool);
    zwlr_screencopy_frame_v1_destroy(frame);
    munmap(map, size);
    close(fd);
    if (!c.ready) throw std::runtime_error("screencopy failed on " + outputName);
    return shot;
}

// --- TestWindow ----------------------------------------------------------------------------

namespace {

const xdg_surface_listener kXdgSurface = {
    [](void* data, xdg_surface*, std::uint32_t serial) {
        static_cast<TestWindow*>(data)->onSurfaceConfigure(serial);
    },
};

const xdg_toplevel_listener kToplevel = {
    [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array* states) {
        bool activated = false;
        // The array gives its size in bytes but holds 32-bit values, hence the comparison as char
        // pointers. A list without the activated state means that the window is not active.
        for (auto* s = static_cast<std::uint32_t*>(states->data);
             reinterpret_cast<char*>(s) < static_cast<char*>(states->data) + states->size; ++s)
            if (*s == XDG_TOPLEVEL_STATE_ACTIVATED) activated = true;
        static_cast<TestWindow*>(data)->onConfigure(width, height, activated);
    },
    [](void*, xdg_toplevel*) {},
};

// A drag ends either cancelled, which reports false, or finished by the receiver, which reports
// true. The drop in between is ignored, since it does not settle the outcome yet.
const wl_data_source_listener kSource = {
    [](void*, wl_data_source*, const char*) {},
    [](void* data, wl_data_source*, const char*, std::int32_t fd) {
        static_cast<TestWindow*>(data)->onSend(fd);
    },
    [](void* data, wl_data_source*) { static_cast<TestWindow*>(data)->onDragEnd(false); },
    [](void*, wl_data_source*) {},
    [](void* data, wl_data_source*) { static_cast<TestWindow*>(data)->onDragEnd(true); },
    [](void*, wl_data_source*, std::uint32_t) {},
};

// The window takes nothing dropped; the offers made to it (its own drags, as they pass over
// it) are let go with it, never during a drag, which that would cancel.
const wl_data_device_listener kIgnoredOffers = {
    [](void* data, wl_data_device*, wl_data_offer* offer) {
        static_cast<TestWindow*>(data)->keepOffer(offer);
    },
    [](void*, wl_data_device*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer*) {
    },
    [](void*, wl_data_device*) {},
    [](void*, wl_data_device*, std::uint32_t, wl_fixed_t, wl_fixed_t) {},
    [](void*, wl_data_device*) {},
    [](void*, wl_data_device*, wl_data_offer*) {},
};

}  // namespace

TestWindow::TestWindow(TestClient& client, const std::string& title, const std::string& appId,
                       std::uint32_t rgb)
    : client_(client), rgb_(rgb) {
    // Entered before the surface exists, so that input events can find the window from its first
    // moment.
    client_.windows.push_back(this);
    surface_ = wl_compositor_create_surface(client_.compositor());
    xdgSurface_ = xdg_wm_base_get_xdg_surface(client_.wmBase(), surface_);
    xdg_surface_add_listener(xdgSurface_, &kXdgSurface, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    xdg_toplevel_add_listener(toplevel_, &kToplevel, this);
    xdg_toplevel_set_title(toplevel_, title.c_str());
    xdg_toplevel_set_app_id(toplevel_, appId.c_str());
    // A commit without a buffer asks for the first configure. The protocol forbids attaching a
    // buffer before that has come, so painting is left to onSurfaceConfigure.
    wl_surface_commit(surface_);
    if (!client_.dispatchUntil([&] { return configured(); }))
        throw std::runtime_error("sway did not configure the test window " + title);
    // Makes sure that sway has handled the commit of the first buffer, which shows the window.
    // Focus may come later, so tests wait for activated().
    client_.roundtrip();
}

TestWindow::~TestWindow() {
    // Taken out first, so that events in the round trip below no longer lead to this window.
    std::erase(client_.windows, this);
    // Closing a descriptor that was held back ends the wait of a receiver still reading from the
    // drag.
    for (int fd : held_) close(fd);
    for (wl_data_offer* offer : offers_) wl_data_offer_destroy(offer);
    if (source_) wl_data_source_destroy(source_);
    if (dataDevice_) wl_data_device_release(dataDevice_);
    // The protocol wants the role objects gone before what they were made from: toplevel, then xdg
    // surface, then surface.
    xdg_toplevel_destroy(toplevel_);
    xdg_surface_destroy(xdgSurface_);
    wl_surface_destroy(surface_);
    if (buffer_) wl_buffer_destroy(buffer_);
    // The window is gone from sway when the destructor returns, so a test can go straight on to
    // look at what is left.
    client_.roundtrip();
}

// A size of 0 leaves the choice to the window, which then takes 320x240. The size is just noted
// here, because the surface's configure that follows completes the set and applies it.
void TestWindow::onConfigure(int width, int height, bool activated) {
    pendingWidth_ = width > 0 ? width : 320;
    pendingHeight_ = height > 0 ? height : 240;
    activated_ = activated;
}

// The acknowledgement must come before the commit that answers it. A configure that changes no
// more than the state, such as activation, keeps the buffer and merely commits.
void TestWindow::onSurfaceConfigure(std::uint32_t serial) {
    xdg_surface_ack_configure(xdgSurface_, serial);
    if (pendingWidth_ != width_ || pendingHeight_ != height_ || !buffer_) {
        width_ = pendingWidth_;
        height_ = pendingHeight_;
        paint();
    }
    wl_surface_commit(surface_);
}

// Fills a new buffer with the one colour and attaches it, but leaves the commit to
// onSurfaceConfigure. 320x240 at 4 bytes a pixel makes 307200 bytes.
void TestWindow::paint() {
    std::size_t size = static_cast<std::size_t>(width_) * height_ * 4;
    int fd = sharedMemoryFile(size);
    void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    std::fill_n(static_cast<std::uint32_t*>(map), size / 4, 0xFF000000u | rgb_);
    munmap(map, size);
    wl_shm_pool* pool = wl_shm_create_pool(client_.shm(), fd, static_cast<std::int32_t>(size));
    if (buffer_) wl_buffer_destroy(buffer_);
    buffer_ =
        wl_shm_pool_create_buffer(pool, 0, width_, height_, width_ * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory in being, so the pool and the descriptor can go already.
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_surface_attach(surface_, buffer_, 0, 0);
    wl_surface_damage(surface_, 0, 0, width_, height_);
}

// Needs a button held down on this window: the drag is tied to the serial of the last press, and
// sway ignores one it does not accept. With `answered` false, a receiver that asks for the data
// gets nothing until the window is destroyed.
void TestWindow::startDrag(const std::string& uris, bool answered) {
    if (!dataDevice_) {
        dataDevice_ =
            wl_data_device_manager_get_data_device(client_.dataDeviceManager(), client_.seat());
        wl_data_device_add_listener(dataDevice_, &kIgnoredOffers, this);
    }
    // A source serves one drag, so each drag gets a new one.
    if (source_) wl_data_source_destroy(source_);
    source_ = wl_data_device_manager_create_data_source(client_.dataDeviceManager());
    wl_data_source_add_listener(source_, &kSource, this);
    wl_data_source_offer(source_, "text/uri-list");
    wl_data_source_set_actions(source_, WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY);
    dragged_ = uris;
    answered_ = answered;
    // Cleared before the start, so that an outcome seen later belongs to this drag.
    dropOutcome_.reset();
    wl_data_device_start_drag(dataDevice_, source_, surface_, nullptr, client_.lastPressSerial());
    client_.roundtrip();
}

// Counts the request whether or not it is answered. A held descriptor stays open, so the receiver
// sees neither data nor an end.
void TestWindow::onSend(int fd) {
    ++sends_;
    if (!answered_) {
        held_.push_back(fd);
        return;
    }
    (void)!write(fd, dragged_.data(), dragged_.size());
    // The close is what tells the receiver that the data is complete.
    close(fd);
}

}  // namespace e2e
