#include "backend/backend_choice.h"

#include <cstdlib>

#include "core/settings.h"
#include "headless_backend.h"
#include "x11_backend.h"

namespace win16 {

HeadlessOptions headlessOptions(const Settings& settings) {
    return {settings.headlessLayout(), settings.windowsDirectory, settings.screenshotPath};
}

std::unique_ptr<Backend> createBackend(const Settings& settings, std::string& error) {
    std::string choice = settings.backend;
    if (choice.empty()) {
        // The headless backend runs invisibly: only an explicit choice gets it.
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            error = "no X display (DISPLAY is not set)";
            return nullptr;
        }
        choice = "x11";
    }
    if (choice == "headless") return HeadlessBackend::create(headlessOptions(settings), error);
    if (choice == "x11") return createX11Backend(X11Options{settings.x11PublishPresents}, error);
    error = "unknown WIN16_BACKEND \"" + choice + "\" (use headless or x11)";
    return nullptr;
}

}  // namespace win16
