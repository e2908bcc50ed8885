#include "user/shell_hooks.h"

#include <algorithm>

#include "ascii.h"
#include "core/platform.h"
#include "kernel/kernel.h"
#include "user/foreign_windows.h"
#include "user/message_queue.h"
#include "user/window_manager.h"

namespace win16 {

namespace {

constexpr UINT kFirstRegistered = 0xC000;

WPARAM codeOf(ForeignChange change) {
    switch (change) {
        case ForeignChange::Created:
            return HSHELL_WINDOWCREATED;
        case ForeignChange::Destroyed:
            return HSHELL_WINDOWDESTROYED;
        case ForeignChange::Activated:
            return HSHELL_WINDOWACTIVATED;
        case ForeignChange::Changed:
            break;
    }
    return HSHELL_REDRAW;
}

}  // namespace

UINT ShellHooks::registerMessage(const std::string& name) {
    std::string key = upperCase(name);
    if (auto it = messages_.find(key); it != messages_.end()) return it->second;
    if (messages_.size() >= 0x10000 - kFirstRegistered) return 0;
    UINT id = kFirstRegistered + static_cast<UINT>(messages_.size());
    messages_.emplace(std::move(key), id);
    return id;
}

bool ShellHooks::add(HandleValue hwnd) {
    const Window* w = platform_.windows().find(hwnd);
    if (!w || std::find(hooked_.begin(), hooked_.end(), hwnd) != hooked_.end()) return false;
    if (!otherWindowsReachable(platform_)) return false;
    hooked_.push_back(hwnd);
    platform_.otherPrograms().watchWindows();
    return true;
}

bool ShellHooks::remove(HandleValue hwnd) {
    auto it = std::find(hooked_.begin(), hooked_.end(), hwnd);
    if (it == hooked_.end()) return false;
    hooked_.erase(it);
    return true;
}

void ShellHooks::otherWindow(const Event& event) {
    if (hooked_.empty()) return;
    const UINT message = registerMessage("SHELLHOOK");
    HandleValue window = platform_.windows().foreign().handleFor(ForeignWindow{event.foreign});
    for (HandleValue hwnd : hooked_)
        platform_.queue().post(hwnd, message, codeOf(event.change), static_cast<LPARAM>(window));
}

}  // namespace win16
