// GetDesktopWindow, GetActiveWindow and GetParent over the platform's own windows. Other
// programs' windows have no handles yet: while the display reports one of them active,
// GetActiveWindow answers NULL rather than naming one of ours.
#include "core/platform.h"
#include "user/window_manager.h"
#include "win16.h"

using win16::fromValue;
using win16::HandleKind;
using win16::HandleValue;
using win16::Platform;
using win16::toValue;

namespace {

// A window handle that no window has (generation 0 and the last index are never issued),
// so it stands for the desktop without being mistaken for one of ours.
constexpr HandleValue kDesktop = (static_cast<HandleValue>(HandleKind::Window) << 28) | 0xFFFF;

}  // namespace

HWND GetDesktopWindow() {
    return fromValue<HWND>(kDesktop);
}

HWND GetActiveWindow() {
    if (!Platform::exists()) return nullptr;
    Platform& p = Platform::current();
    if (p.backend().activeForeignWindow()) return nullptr;
    return fromValue<HWND>(p.windows().active());
}

HWND GetParent(HWND hWnd) {
    if (!Platform::exists()) return nullptr;
    const win16::WindowManager& windows = Platform::current().windows();
    const win16::Window* w = windows.find(toValue(hWnd));
    if (!w) return nullptr;
    HandleValue up = w->isChild() ? w->parent : w->owner;
    return windows.find(up) ? fromValue<HWND>(up) : nullptr;
}
