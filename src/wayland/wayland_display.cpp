/*
 * Opens the compositor connection, binds the globals the backend uses and keeps the list of
 * outputs current. Registry events drive it: an announced global lands in onGlobal(), which stores
 * the bound object in a public member or adds an output. An output's position, size, name and
 * scale come in separate events and are gathered until a done event passes them on through
 * outputChanged(). connect() waits two round trips so that this state is filled before the caller
 * gets the object; members for optional globals stay null when the compositor lacks them.
 */
#include "wayland_display.h"

#include <algorithm>
#include <cstdlib>

namespace win16::wayland {

namespace {

// Asking for more than the offered version is a protocol error, and going past the wanted one
// could bring events the listeners have no handlers for. Offered 6 and wanted 4 binds 4; offered 2
// and wanted 4 binds 2.
template <typename T>
T* bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
        std::uint32_t offered, std::uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

const wl_registry_listener kRegistry = {
    [](void* data, wl_registry* r, std::uint32_t name, const char* interface, std::uint32_t v) {
        static_cast<Display*>(data)->onGlobal(r, name, interface, v);
    },
    [](void* data, wl_registry*, std::uint32_t name) {
        static_cast<Display*>(data)->onGlobalRemove(name);
    },
};

// One per output, on the heap, as the user data of both its wl_output and its xdg-output. The
// Output pointer stays good while the list grows, since the list holds unique_ptrs.
struct OutputListenerData {
    Display* display;
    Output* output;
};

// xdg-output's rectangle and name complete at wl_output.done (xdg-output 3 sends no done).
const zxdg_output_v1_listener kXdgOutput = {
    [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
        Output* o = static_cast<OutputListenerData*>(data)->output;
        // Position and size come as separate events, so each handler keeps the other's half:
        // 1920,0 and then 1280 by 720 end up as one rectangle.
        o->logical = Rect::fromSize(x, y, o->logical.width(), o->logical.height());
    },
    [](void* data, zxdg_output_v1*, std::int32_t w, std::int32_t h) {
        Output* o = static_cast<OutputListenerData*>(data)->output;
        o->logical = Rect::fromSize(o->logical.left, o->logical.top, w, h);
    },
    [](void* data, zxdg_output_v1* xdg) {
        if (zxdg_output_v1_get_version(xdg) < 3) {
            auto* d = static_cast<OutputListenerData*>(data);
            d->display->outputChanged(*d->output);
        }
    },
    [](void* data, zxdg_output_v1*, const char* name) {
        static_cast<OutputListenerData*>(data)->output->name = name;
    },
    [](void*, zxdg_output_v1*, const char*) {},
};

// Outputs are bound at version 2 at most, the version that introduced done and scale. The last two
// handlers belong to version 4, so the name comes from xdg-output instead.
const wl_output_listener kOutput = {
    [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
       const char*, const char*, std::int32_t) {},
    [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {},
    [](void* data, wl_output*) {
        auto* d = static_cast<OutputListenerData*>(data);
        d->display->outputChanged(*d->output);
    },
    [](void* data, wl_output*, std::int32_t factor) {
        static_cast<OutputListenerData*>(data)->output->scale = std::max(1, factor);
    },
    [](void*, wl_output*, const char*) {},
    [](void*, wl_output*, const char*) {},
};

}  // namespace

std::unique_ptr<Display> Display::connect(std::string& error) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // A null name lets libwayland read WAYLAND_DISPLAY itself and fall back to wayland-0, which is
    // why that name is stored below when the variable is unset.
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        error = std::string("cannot connect to the Wayland compositor ") + (name ? name : "");
        return nullptr;
    }
    // From here on the destructor closes the connection on each early return.
    std::unique_ptr<Display> d(new Display(display, name ? name : "wayland-0"));
    d->registry_ = wl_display_get_registry(display);
    wl_registry_add_listener(d->registry_, &kRegistry, d.get());
    // The globals, then the outputs' rectangles and names.
    if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) {
        error = "the Wayland compositor closed the connection";
        return nullptr;
    }
    if (!d->compositor || !d->shm || !d->wmBase) {
        error = "the Wayland compositor offers no wl_compositor, wl_shm or xdg_wm_base";
        return nullptr;
    }
    return d;
}

Display::Display(wl_display* display, std::string socketName)
    : display_(display), socketName_(std::move(socketName)) {}

Display::~Display() {
    for (auto& o : outputs_) {
        // The listener data is reached only through the proxy, so it is freed before the proxy
        // goes.
        delete static_cast<OutputListenerData*>(wl_output_get_user_data(o->output));
        if (o->xdgOutput) zxdg_output_v1_destroy(o->xdgOutput);
        wl_output_destroy(o->output);
    }
    // The connection ends with the process: the globals are let go here, asking nothing more.
    for (void* global : {static_cast<void*>(compositor), static_cast<void*>(shm),
                         static_cast<void*>(seat), static_cast<void*>(dataDevices),
                         static_cast<void*>(wmBase), static_cast<void*>(layerShell),
                         static_cast<void*>(outputManager), static_cast<void*>(activation),
                         static_cast<void*>(decorations), static_cast<void*>(registry_)})
        if (global) wl_proxy_destroy(static_cast<wl_proxy*>(global));
    // Last, because the proxies destroyed above belong to this connection.
    wl_display_disconnect(display_);
}

const Output* Display::outputOf(wl_output* output) const {
    for (const auto& o : outputs_)
        if (o->output == output) return o.get();
    return nullptr;
}

void Display::watchOutput(Output& output) {
    // The manager and the outputs can be announced in either order, so this is called from both
    // sides. Whichever comes second creates the xdg-output, and the check keeps it to one.
    if (!outputManager || output.xdgOutput) return;
    output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(outputManager, output.output);
    zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutput,
                                wl_output_get_user_data(output.output));
}

void Display::onGlobal(wl_registry* r, std::uint32_t name, const char* interface, std::uint32_t v) {
    std::string i = interface;
    if (i == wl_compositor_interface.name) {
        compositor = bind<wl_compositor>(r, name, &wl_compositor_interface, v, 4);
    } else if (i == wl_shm_interface.name) {
        shm = bind<wl_shm>(r, name, &wl_shm_interface, v, 1);
    } else if (i == wl_seat_interface.name && !seat) {
        // The first seat is kept; later ones are ignored.
        seat = bind<wl_seat>(r, name, &wl_seat_interface, v, 5);
        // Static because libwayland keeps a pointer to the listener table, not a copy of it.
        static const wl_seat_listener devices = {
            [](void* data, wl_seat*, std::uint32_t caps) {
                auto* d = static_cast<Display*>(data);
                d->seatCapabilities = caps;
                if (d->onSeatCapabilities) d->onSeatCapabilities(caps);
            },
            [](void*, wl_seat*, const char*) {},
        };
        wl_seat_add_listener(seat, &devices, this);
    } else if (i == wl_data_device_manager_interface.name) {
        dataDevices =
            bind<wl_data_device_manager>(r, name, &wl_data_device_manager_interface, v, 3);
    } else if (i == xdg_wm_base_interface.name) {
        wmBase = bind<xdg_wm_base>(r, name, &xdg_wm_base_interface, v, 3);
        // A compositor may take a client that leaves pings unanswered for hung.
        static const xdg_wm_base_listener ping = {
            [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
        };
        xdg_wm_base_add_listener(wmBase, &ping, nullptr);
    } else if (i == zwlr_layer_shell_v1_interface.name) {
        layerShell = bind<zwlr_layer_shell_v1>(r, name, &zwlr_layer_shell_v1_interface, v, 4);
    } else if (i == zxdg_output_manager_v1_interface.name) {
        outputManager =
            bind<zxdg_output_manager_v1>(r, name, &zxdg_output_manager_v1_interface, v, 3);
        for (auto& o : outputs_) watchOutput(*o);
    } else if (i == xdg_activation_v1_interface.name) {
        activation = bind<xdg_activation_v1>(r, name, &xdg_activation_v1_interface, v, 1);
    } else if (i == zxdg_decoration_manager_v1_interface.name) {
        decorations =
            bind<zxdg_decoration_manager_v1>(r, name, &zxdg_decoration_manager_v1_interface, v, 1);
    } else if (i == zwlr_foreign_toplevel_manager_v1_interface.name) {
        foreignToplevelsName = name;
        foreignToplevelsVersion = v;
    } else if (i == wl_output_interface.name) {
        auto o = std::make_unique<Output>();
        // A removal event carries only this number, so onGlobalRemove() finds the output by it.
        o->globalName = name;
        o->output = bind<wl_output>(r, name, &wl_output_interface, v, 2);
        // The listener goes on before watchOutput(), which reuses its user data for the
        // xdg-output.
        wl_output_add_listener(o->output, &kOutput, new OutputListenerData{this, o.get()});
        watchOutput(*o);
        outputs_.push_back(std::move(o));
    }
}

void Display::onGlobalRemove(std::uint32_t name) {
    auto it = std::find_if(outputs_.begin(), outputs_.end(),
                           [&](const auto& o) { return o->globalName == name; });
    if (it == outputs_.end()) return;
    // Taken out of the list before the callback runs, so listeners find only the remaining
    // outputs, while the object itself lives to the end of this method.
    std::unique_ptr<Output> gone = std::move(*it);
    outputs_.erase(it);
    delete static_cast<OutputListenerData*>(wl_output_get_user_data(gone->output));
    if (gone->xdgOutput) zxdg_output_v1_destroy(gone->xdgOutput);
    wl_output_destroy(gone->output);
    // An output that goes before its first done was not announced, so its going is not either.
    if (gone->announced && onOutputsChanged) onOutputsChanged();
}

void Display::outputChanged(Output& output) {
    // Set before the callback, so that code it calls already sees this output as announced.
    output.announced = true;
    if (onOutputsChanged) onOutputsChanged();
}

}  // namespace win16::wayland
