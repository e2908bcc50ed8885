/*
 * Gives other programs' windows stable handles, matched by id, and checks what the display allows,
 * setting the last error when a request is denied.
 */
#include "user/foreign_windows.h"

#include "core/platform.h"
#include "kernel/kernel.h"
#include "win16.h"

namespace win16 {

namespace {

bool allowedOrDenied(Platform& platform, bool allowed) {
    if (!allowed) platform.kernel().setLastError(ERROR_ACCESS_DENIED);
    return allowed;
}

}  // namespace

bool otherWindowsReachable(Platform& platform) {
    return allowedOrDenied(platform, platform.backend().capabilities().otherWindows);
}

bool otherWindowsPlaceable(Platform& platform) {
    Capabilities can = platform.backend().capabilities();
    // Placing needs both capabilities: a display that reaches other windows but cannot place them
    // is refused here.
    return allowedOrDenied(platform, can.otherWindows && can.placeOtherWindows);
}

HandleValue ForeignWindows::handleFor(ForeignWindow window) {
    HandleValue known = 0;
    table_.forEach([&](HandleValue h, const ForeignWindow& w) {
        // The id alone decides a match, so the record stored first stays as it was.
        if (w.id == window.id) known = h;
    });
    return known ? known : table_.add(std::make_unique<ForeignWindow>(window));
}

std::optional<ForeignWindow> ForeignWindows::find(HandleValue handle) const {
    const ForeignWindow* w = table_.get(handle);
    if (!w) return std::nullopt;
    return *w;
}

}  // namespace win16
