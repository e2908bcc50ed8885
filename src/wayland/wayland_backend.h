// The Wayland backend: the platform's windows as surfaces of a Wayland compositor that offers
// the wlr layer shell (zwlr_layer_shell_v1), on which the dock lies as a desktop bar. The
// compositor is the one WAYLAND_DISPLAY names.
#pragma once

#include <memory>
#include <string>

#include "backend.h"

namespace win16 {

struct WaylandOptions {
    int scale = 0;  // WIN16_SCALE; 0: the largest scale of the outputs
};

enum class WaylandFailure { None, NoCompositor, NoLayerShell };

// nullptr with a one-line message in `error` when no compositor answers or it offers no layer
// shell (`failure` says which).
std::unique_ptr<Backend> createWaylandBackend(const WaylandOptions& options, std::string& error,
                                              WaylandFailure& failure);

}  // namespace win16
