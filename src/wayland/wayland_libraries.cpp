// libwayland-client, libwayland-cursor and xkbcommon, opened when the Wayland backend is
// chosen rather than by every start: on an X desktop the dock maps none of them, nor libffi
// under them. The calls the backend and the protocol code make are defined here, each finding
// the library's own on its first call (lazy_library.h).
//
// The protocol code marshals its requests through one call with variable arguments, which
// cannot be passed on as they are: the arguments are read by the request's signature, as the
// library itself reads them, and handed to the call that takes them as an array. The
// signature is the proxy's interface's, found by the interface's name among those the
// requests have named (the new objects' interfaces, and every interface their messages name),
// beginning with the display's.
#include <wayland-client-core.h>
#include <wayland-client-protocol.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "lazy_library.h"

namespace {

// constinit rules out run-time initialisation, so these objects are ready before the static
// constructors of other source files run. Each forwarding function below names one of the three,
// which ties it to the library that exports it.
constinit win16::LazyLibrary client("libwayland-client.so.0");
constinit win16::LazyLibrary cursor("libwayland-cursor.so.0");
constinit win16::LazyLibrary xkb("libxkbcommon.so.0");

// Sizes the array in wl_proxy_marshal_flags and also bounds the loop that fills it, so the two
// must stay the same number.
constexpr int kMaxArguments = 20;  // the library's own limit on a message's arguments
// The signature letters that stand for an argument. Other characters, such as '?' or a leading
// version number, take no place in a message's types array.
constexpr std::string_view kArgumentTypes = "iufsonah";

// Every interface a request has named, by name, with those its messages name.
class Interfaces {
  public:
    // Learns first and looks up second, so an interface handed in with this very request can be
    // found. wl_registry.bind does not name the type of its new object in its message, so a bound
    // global enters the map through `learnt`. That may be null, for a request that makes no
    // object. The result is null for a name that has not been learnt.
    const wl_interface* named(const char* name, const wl_interface* learnt) {
        std::lock_guard lock(mutex_);
        // The display is the root: the first request goes out on it, and no request hands it in as
        // a new object.
        if (known_.empty()) learn(&wl_display_interface);
        learn(learnt);
        auto it = known_.find(name);
        return it == known_.end() ? nullptr : it->second;
    }

  private:
    // Adds an interface and, depth first, those its requests and events name. The name goes into
    // the map before the recursion and a known name stops it, so interfaces that refer to each
    // other in a circle still end. Pointers are kept, not copies, so the interface tables must
    // outlive the map. The caller holds mutex_, which is not recursive: nothing here may lock it
    // again.
    void learn(const wl_interface* interface) {
        if (!interface || !known_.emplace(interface->name, interface).second) return;
        for (int i = 0; i < interface->method_count; ++i) learn(interface->methods[i]);
        for (int i = 0; i < interface->event_count; ++i) learn(interface->events[i]);
    }
    // Walks the signature and the types side by side. For wl_surface.attach, "?oii", the '?' is
    // passed over, 'o' takes types[0], which is wl_buffer, and the two 'i' take types[1] and
    // types[2], which are null and return at once.
    void learn(const wl_message& message) {
        int argument = 0;
        for (const char* c = message.signature; *c; ++c) {
            if (kArgumentTypes.find(*c) == std::string_view::npos) continue;
            if (message.types) learn(message.types[argument]);
            ++argument;
        }
    }

    std::mutex mutex_;
    // std::less<> lets find compare a C string with the keys directly, without building a
    // std::string for each request.
    std::map<std::string, const wl_interface*, std::less<>> known_;
};

Interfaces interfaces;

}  // namespace

extern "C" {

// These definitions have the names and C linkage of the libraries' functions, so callers, and the
// inline functions of the protocol headers, link to them unchanged. The macro's third argument has
// the type of the function's result, or is void() where there is none.
wl_display* wl_display_connect(const char* name) {
    WIN16_LAZY_CALL(client, wl_display_connect, nullptr, name);
}
void wl_display_disconnect(wl_display* display) {
    WIN16_LAZY_CALL(client, wl_display_disconnect, void(), display);
}
int wl_display_get_fd(wl_display* display) {
    WIN16_LAZY_CALL(client, wl_display_get_fd, -1, display);
}
int wl_display_dispatch_pending(wl_display* display) {
    WIN16_LAZY_CALL(client, wl_display_dispatch_pending, -1, display);
}
int wl_display_flush(wl_display* display) {
    WIN16_LAZY_CALL(client, wl_display_flush, -1, display);
}
int wl_display_roundtrip(wl_display* display) {
    WIN16_LAZY_CALL(client, wl_display_roundtrip, -1, display);
}
int wl_display_prepare_read(wl_display* display) {
    WIN16_LAZY_CALL(client, wl_display_prepare_read, -1, display);
}
void wl_display_cancel_read(wl_display* display) {
    WIN16_LAZY_CALL(client, wl_display_cancel_read, void(), display);
}
int wl_display_read_events(wl_display* display) {
    WIN16_LAZY_CALL(client, wl_display_read_events, -1, display);
}
int wl_proxy_add_listener(wl_proxy* proxy, void (**implementation)(void), void* data) {
    WIN16_LAZY_CALL(client, wl_proxy_add_listener, -1, proxy, implementation, data);
}
void wl_proxy_destroy(wl_proxy* proxy) {
    WIN16_LAZY_CALL(client, wl_proxy_destroy, void(), proxy);
}
void* wl_proxy_get_user_data(wl_proxy* proxy) {
    WIN16_LAZY_CALL(client, wl_proxy_get_user_data, nullptr, proxy);
}
uint32_t wl_proxy_get_version(wl_proxy* proxy) {
    WIN16_LAZY_CALL(client, wl_proxy_get_version, 0u, proxy);
}
// wl_proxy_marshal_flags copes with a null name from here by reporting the request and dropping
// it.
const char* wl_proxy_get_class(wl_proxy* proxy) {
    WIN16_LAZY_CALL(client, wl_proxy_get_class, nullptr, proxy);
}
wl_proxy* wl_proxy_marshal_array_flags(wl_proxy* proxy, uint32_t opcode,
                                       const wl_interface* interface, uint32_t version,
                                       uint32_t flags, wl_argument* arguments) {
    WIN16_LAZY_CALL(client, wl_proxy_marshal_array_flags, nullptr, proxy, opcode, interface,
                    version, flags, arguments);
}

// Two interfaces are in play: `own`, the proxy's, whose signature tells how to read the arguments,
// and `interface`, that of the object the request creates, null if it creates none. Binding a
// global shows the path: "usun" stores the global's number, interface->name, the version and a
// null object, four entries in all.
wl_proxy* wl_proxy_marshal_flags(wl_proxy* proxy, uint32_t opcode, const wl_interface* interface,
                                 uint32_t version, uint32_t flags, ...) {
    const char* name = wl_proxy_get_class(proxy);
    const wl_interface* own = name ? interfaces.named(name, interface) : nullptr;
    // Without a signature the arguments cannot be read, so the request is dropped and the caller
    // gets null. The test on opcode keeps methods[opcode] inside the interface's table.
    if (!own || opcode >= static_cast<uint32_t>(own->method_count)) {
        std::fprintf(stderr, "win16: no request %u of Wayland interface %s\n", opcode,
                     name ? name : "(none)");
        return nullptr;
    }
    wl_argument arguments[kMaxArguments] = {};
    int count = 0;
    va_list list;
    va_start(list, flags);
    // Each va_arg must take the type the caller passed, in the signature's order: one letter
    // misread shifts those that follow.
    for (const char* c = own->methods[opcode].signature; *c && count < kMaxArguments; ++c) {
        wl_argument& a = arguments[count];
        switch (*c) {
            case 'i':
                a.i = va_arg(list, int32_t);
                break;
            case 'u':
                a.u = va_arg(list, uint32_t);
                break;
            case 'f':
                a.f = va_arg(list, wl_fixed_t);
                break;
            case 's':
                a.s = va_arg(list, const char*);
                break;
            case 'o':
                a.o = va_arg(list, wl_object*);
                break;
            case 'n':
                // Callers pass null here, yet it must be read and counted. In
                // wl_shm_pool.create_buffer, "niiiiu", the offset would otherwise land in the new
                // object's entry.
                a.o = va_arg(list, wl_object*);
                break;  // the new object's place
            case 'a':
                a.a = va_arg(list, wl_array*);
                break;
            case 'h':
                a.h = va_arg(list, int32_t);
                break;
            default:
                // This continues the for loop, past ++count, so no argument is read and the entry
                // waits for the next letter.
                continue;  // '?' (may be null) and the version a message came with
        }
        ++count;
    }
    va_end(list);
    return wl_proxy_marshal_array_flags(proxy, opcode, interface, version, flags, arguments);
}

wl_cursor_theme* wl_cursor_theme_load(const char* name, int size, wl_shm* shm) {
    WIN16_LAZY_CALL(cursor, wl_cursor_theme_load, nullptr, name, size, shm);
}
void wl_cursor_theme_destroy(wl_cursor_theme* theme) {
    WIN16_LAZY_CALL(cursor, wl_cursor_theme_destroy, void(), theme);
}
wl_cursor* wl_cursor_theme_get_cursor(wl_cursor_theme* theme, const char* name) {
    WIN16_LAZY_CALL(cursor, wl_cursor_theme_get_cursor, nullptr, theme, name);
}
// The buffer belongs to the cursor theme: callers attach it but must not destroy it, and it is
// gone after wl_cursor_theme_destroy.
wl_buffer* wl_cursor_image_get_buffer(wl_cursor_image* image) {
    WIN16_LAZY_CALL(cursor, wl_cursor_image_get_buffer, nullptr, image);
}

xkb_context* xkb_context_new(enum xkb_context_flags flags) {
    WIN16_LAZY_CALL(xkb, xkb_context_new, nullptr, flags);
}
void xkb_context_unref(xkb_context* context) {
    WIN16_LAZY_CALL(xkb, xkb_context_unref, void(), context);
}
xkb_keymap* xkb_keymap_new_from_string(xkb_context* context, const char* text,
                                       enum xkb_keymap_format format,
                                       enum xkb_keymap_compile_flags flags) {
    WIN16_LAZY_CALL(xkb, xkb_keymap_new_from_string, nullptr, context, text, format, flags);
}
void xkb_keymap_unref(xkb_keymap* keymap) {
    WIN16_LAZY_CALL(xkb, xkb_keymap_unref, void(), keymap);
}
// The array put in `syms` belongs to the keymap, so it must not be freed or used after the keymap
// is.
int xkb_keymap_key_get_syms_by_level(xkb_keymap* keymap, xkb_keycode_t key,
                                     xkb_layout_index_t layout, xkb_level_index_t level,
                                     const xkb_keysym_t** syms) {
    WIN16_LAZY_CALL(xkb, xkb_keymap_key_get_syms_by_level, 0, keymap, key, layout, level, syms);
}
int xkb_keymap_key_repeats(xkb_keymap* keymap, xkb_keycode_t key) {
    WIN16_LAZY_CALL(xkb, xkb_keymap_key_repeats, 0, keymap, key);
}
xkb_state* xkb_state_new(xkb_keymap* keymap) {
    WIN16_LAZY_CALL(xkb, xkb_state_new, nullptr, keymap);
}
void xkb_state_unref(xkb_state* state) {
    WIN16_LAZY_CALL(xkb, xkb_state_unref, void(), state);
}
// The empty braces give the enum's zero value, no component changed; a plain 0 does not convert to
// an enum in C++.
enum xkb_state_component xkb_state_update_key(xkb_state* state, xkb_keycode_t key,
                                              enum xkb_key_direction direction) {
    WIN16_LAZY_CALL(xkb, xkb_state_update_key, xkb_state_component{}, state, key, direction);
}
enum xkb_state_component xkb_state_update_mask(xkb_state* state, xkb_mod_mask_t depressed,
                                               xkb_mod_mask_t latched, xkb_mod_mask_t locked,
                                               xkb_layout_index_t depressedLayout,
                                               xkb_layout_index_t latchedLayout,
                                               xkb_layout_index_t lockedLayout) {
    WIN16_LAZY_CALL(xkb, xkb_state_update_mask, xkb_state_component{}, state, depressed, latched,
                    locked, depressedLayout, latchedLayout, lockedLayout);
}
int xkb_state_key_get_utf8(xkb_state* state, xkb_keycode_t key, char* buffer, size_t size) {
    WIN16_LAZY_CALL(xkb, xkb_state_key_get_utf8, 0, state, key, buffer, size);
}

}  // extern "C"
