// The calls of win16.h that list the desktop's top-level windows and tell of other programs':
// EnumWindows and what the list's windows answer, their instances, and the shell hooks.
#include <optional>
#include <string>
#include <vector>

#include "core/caller_buffer.h"
#include "core/platform.h"
#include "kernel/kernel.h"
#include "user/foreign_windows.h"
#include "user/window_manager.h"
#include "win16.h"

using win16::fromValue;
using win16::HandleValue;
using win16::Platform;
using win16::toValue;

namespace {

// Another program's window as the display describes it now; nothing for our own windows, a
// handle that is none, a window that is gone or a desktop that keeps them from us.
std::optional<win16::ForeignWindowInfo> foreignInfo(HWND hWnd) {
    if (!Platform::exists()) return std::nullopt;
    Platform& p = Platform::current();
    auto other = p.windows().foreign().find(toValue(hWnd));
    if (!other || !win16::otherWindowsReachable(p)) return std::nullopt;
    return p.otherPrograms().describe(*other);
}

int copyOut(const std::string& text, LPSTR buffer, int size) {
    return size > 0
               ? static_cast<int>(win16::copyToCaller(text, buffer, static_cast<std::size_t>(size)))
               : 0;
}

}  // namespace

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!lpEnumFunc || !Platform::exists()) return FALSE;
    Platform& p = Platform::current();
    std::vector<HandleValue> all = p.windows().topLevelWindows();
    if (p.backend().capabilities().otherWindows)
        for (win16::ForeignWindow w : p.otherPrograms().topLevelWindows())
            all.push_back(p.windows().foreign().handleFor(w));
    for (HandleValue h : all)
        if (!lpEnumFunc(fromValue<HWND>(h), lParam)) break;
    return TRUE;
}

BOOL IsWindowVisible(HWND hWnd) {
    if (!Platform::exists()) return FALSE;
    if (const win16::Window* w = Platform::current().windows().find(toValue(hWnd)))
        return w->visible ? TRUE : FALSE;
    std::optional<win16::ForeignWindowInfo> info = foreignInfo(hWnd);
    return info && info->visible ? TRUE : FALSE;
}

BOOL IsIconic(HWND hWnd) {
    std::optional<win16::ForeignWindowInfo> info = foreignInfo(hWnd);
    return info && info->iconic ? TRUE : FALSE;  // our own windows are never minimized
}

int GetWindowText(HWND hWnd, LPSTR lpString, int nMaxCount) {
    if (lpString && nMaxCount > 0) lpString[0] = '\0';
    if (!Platform::exists()) return 0;
    if (const win16::Window* w = Platform::current().windows().find(toValue(hWnd)))
        return copyOut(w->title, lpString, nMaxCount);
    std::optional<win16::ForeignWindowInfo> info = foreignInfo(hWnd);
    return info ? copyOut(info->title, lpString, nMaxCount) : 0;
}

int GetClassName(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
    if (lpClassName && nMaxCount > 0) lpClassName[0] = '\0';
    if (!Platform::exists()) return 0;
    if (const win16::Window* w = Platform::current().windows().find(toValue(hWnd)))
        return copyOut(w->cls->name, lpClassName, nMaxCount);
    std::optional<win16::ForeignWindowInfo> info = foreignInfo(hWnd);
    return info ? copyOut(info->className, lpClassName, nMaxCount) : 0;
}

UINT_PTR GetWindowWord(HWND hWnd, int nIndex) {
    if (nIndex != GWW_HINSTANCE || !Platform::exists()) return 0;
    Platform& p = Platform::current();
    if (const win16::Window* w = p.windows().find(toValue(hWnd)))
        return reinterpret_cast<UINT_PTR>(w->instance);
    std::optional<win16::ForeignWindowInfo> info = foreignInfo(hWnd);
    if (!info) return 0;
    return p.kernel().processes().ofProcess(info->pid);
}

UINT RegisterWindowMessage(LPCSTR lpString) {
    if (!lpString || !*lpString || !Platform::exists()) return 0;
    return Platform::current().windows().shellHooks().registerMessage(lpString);
}

BOOL RegisterShellHookWindow(HWND hWnd) {
    if (!Platform::exists()) return FALSE;
    return Platform::current().windows().shellHooks().add(toValue(hWnd)) ? TRUE : FALSE;
}

BOOL DeregisterShellHookWindow(HWND hWnd) {
    if (!Platform::exists()) return FALSE;
    return Platform::current().windows().shellHooks().remove(toValue(hWnd)) ? TRUE : FALSE;
}
