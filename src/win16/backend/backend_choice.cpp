/*
 * Picks and starts the backend by name, or by the environment when the settings give no name. An
 * automatic choice tries Wayland first and then falls through to the same X11 branch that a named
 * choice uses. A named backend gets one attempt, and its failure goes back to the caller through
 * `error`.
 */
#include "backend/backend_choice.h"

#include <cstdio>
#include <cstdlib>

#include "core/settings.h"
#include "headless_backend.h"
#include "wayland_backend.h"
#include "x11_backend.h"

namespace win16 {

namespace {

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    // A variable set to an empty string counts as not set.
    return value && *value;
}

}  // namespace

HeadlessOptions headlessOptions(const Settings& settings) {
    return {settings.headlessLayout(), settings.windowsDirectory, settings.screenshotPath};
}

std::unique_ptr<Backend> createBackend(const Settings& settings, std::string& error) {
    std::string choice = settings.backend;
    WaylandOptions wayland{settings.scale};
    WaylandFailure failure = WaylandFailure::None;
    if (choice.empty()) {
        // The headless backend runs invisibly: only an explicit choice gets it. A Wayland
        // compositor without the layer shell cannot hold a dock: X11 through XWayland can.
        if (isSet("WAYLAND_DISPLAY")) {
            // Kept apart from `error`, because X11 may still start after Wayland fails.
            std::string why;
            if (auto backend = createWaylandBackend(wayland, why, failure)) return backend;
            if (failure == WaylandFailure::NoLayerShell)
                std::fprintf(stderr, "pellamor: %s; using X11 through DISPLAY\n", why.c_str());
        }
        if (!isSet("DISPLAY")) {
            error = "no X display (neither WAYLAND_DISPLAY nor DISPLAY is set)";
            // A recorded failure means that Wayland was tried above, so the message names both
            // displays.
            if (failure != WaylandFailure::None)
                error = "no X display (DISPLAY is not set) and no Wayland dock (WAYLAND_DISPLAY)";
            return nullptr;
        }
        choice = "x11";
    }
    if (choice == "headless") return HeadlessBackend::create(headlessOptions(settings), error);
    if (choice == "x11") return createX11Backend(X11Options{settings.x11PublishPresents}, error);
    if (choice == "wayland") return createWaylandBackend(wayland, error, failure);
    error = "unknown WIN16_BACKEND \"" + choice + "\" (use headless, x11 or wayland)";
    return nullptr;
}

}  // namespace win16
