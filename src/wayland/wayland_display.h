// The connection to a Wayland compositor and the globals the backend binds: the core ones,
// the xdg shell, output, activation and decoration extensions, the wlr layer shell, and
// the outputs with their names and logical rectangles as xdg-output gives them.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry.h"
// The layer shell's request names an argument "namespace", which C++ reserves; the headers
// it includes are in already.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#ifdef __clang__
#pragma clang diagnostic pop
#endif
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace win16::wayland {

struct Output {
    std::uint32_t globalName = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    std::string name;  // "HEADLESS-1", "DP-2"
    Rect logical;      // in the compositor's logical coordinates
    int scale = 1;
    bool announced = false;  // its first wl_output.done came
};

class Display {
  public:
    // Connects to WAYLAND_DISPLAY and binds the globals; nullptr with a one-line `error` when
    // no compositor answers.
    static std::unique_ptr<Display> connect(std::string& error);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    wl_display* display() const { return display_; }
    int fd() const { return wl_display_get_fd(display_); }
    const std::string& socketName() const { return socketName_; }

    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    wl_data_device_manager* dataDevices = nullptr;
    xdg_wm_base* wmBase = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    zxdg_output_manager_v1* outputManager = nullptr;
    xdg_activation_v1* activation = nullptr;
    zxdg_decoration_manager_v1* decorations = nullptr;

    // The foreign-toplevel manager's global, bound by whoever listens to it (its toplevels
    // come as soon as it is bound); name 0 when the compositor offers none.
    std::uint32_t foreignToplevelsName = 0;
    std::uint32_t foreignToplevelsVersion = 0;
    wl_registry* registry() const { return registry_; }

    const std::vector<std::unique_ptr<Output>>& outputs() const { return outputs_; }
    const Output* outputOf(wl_output* output) const;
    // Called when an output came, went, or changed its rectangle, name or scale.
    std::function<void()> onOutputsChanged;
    // The seat's devices (WL_SEAT_CAPABILITY_* bits), as it last told them, and who hears of
    // a change; it tells them first as it is bound, before anyone could listen.
    std::uint32_t seatCapabilities = 0;
    std::function<void(std::uint32_t)> onSeatCapabilities;

    // Listener entry points.
    void onGlobal(wl_registry* registry, std::uint32_t name, const char* interface,
                  std::uint32_t version);
    void onGlobalRemove(std::uint32_t name);
    void outputChanged(Output& output);

  private:
    Display(wl_display* display, std::string socketName);
    void watchOutput(Output& output);

    wl_display* display_;
    std::string socketName_;
    wl_registry* registry_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
};

}  // namespace win16::wayland
