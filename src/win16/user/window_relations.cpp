// GetDesktopWindow, GetActiveWindow, GetParent and WindowFromPoint. Other programs' windows
// answer as foreign handles (user/foreign_windows.h): the active one, an owned pop-up's
// owner, the one under a point. A foreign window that went away leaves its handle behind;
// the display no longer knows its id, so every call on it fails.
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
    std::optional<win16::ForeignWindow> other;
    if (p.backend().capabilities().otherWindows) other = p.otherPrograms().activeWindow();
    if (other) return fromValue<HWND>(p.windows().foreign().handleFor(*other));
    return fromValue<HWND>(p.windows().active());
}

HWND GetParent(HWND hWnd) {
    if (!Platform::exists()) return nullptr;
    Platform& p = Platform::current();
    win16::WindowManager& windows = p.windows();
    if (auto other = windows.foreign().find(toValue(hWnd))) {
        if (!win16::otherWindowsReachable(p)) return nullptr;
        auto up = p.otherPrograms().parentOf(*other);
        return up ? fromValue<HWND>(windows.foreign().handleFor(*up)) : nullptr;
    }
    const win16::Window* w = windows.find(toValue(hWnd));
    if (!w) return nullptr;
    HandleValue up = w->isChild() ? w->parent : w->owner;
    return windows.find(up) ? fromValue<HWND>(up) : nullptr;
}

// Our own windows lie above the others wherever they are shown (the dock stays on top).
HWND WindowFromPoint(POINT Point) {
    if (!Platform::exists()) return GetDesktopWindow();
    Platform& p = Platform::current();
    win16::WindowManager& windows = p.windows();
    win16::Point at{Point.x, Point.y};
    if (HandleValue own = windows.windowAt(at, 0)) return fromValue<HWND>(own);
    if (!win16::otherWindowsPlaceable(p)) return nullptr;
    if (auto other = p.otherPrograms().windowAt(at))
        return fromValue<HWND>(windows.foreign().handleFor(*other));
    return GetDesktopWindow();
}
