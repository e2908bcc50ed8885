#include "wayland_foreign.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace win16::wayland {

namespace {

struct HandleData {
    ForeignToplevels* owner;
    ForeignToplevels::Toplevel* toplevel;
};

const zwlr_foreign_toplevel_handle_v1_listener kHandle = {
    [](void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
        static_cast<HandleData*>(data)->toplevel->title = title;
    },
    [](void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
        static_cast<HandleData*>(data)->toplevel->appId = appId;
    },
    [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
    [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
    [](void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
        auto* t = static_cast<HandleData*>(data)->toplevel;
        t->activated = t->minimized = t->maximized = false;
        for (auto* s = static_cast<std::uint32_t*>(states->data);
             reinterpret_cast<char*>(s) < static_cast<char*>(states->data) + states->size; ++s) {
            if (*s == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) t->activated = true;
            if (*s == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED) t->minimized = true;
            if (*s == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MAXIMIZED) t->maximized = true;
        }
    },
    [](void* data, zwlr_foreign_toplevel_handle_v1*) {
        static_cast<HandleData*>(data)->toplevel->announced = true;
    },
    [](void* data, zwlr_foreign_toplevel_handle_v1*) {
        auto* d = static_cast<HandleData*>(data);
        d->owner->onClosed(*d->toplevel);
    },
    [](void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {},
};

const zwlr_foreign_toplevel_manager_v1_listener kManager = {
    [](void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
        static_cast<ForeignToplevels*>(data)->onToplevel(handle);
    },
    [](void*, zwlr_foreign_toplevel_manager_v1*) {},
};

void release(ForeignToplevels::Toplevel& t) {
    delete static_cast<HandleData*>(zwlr_foreign_toplevel_handle_v1_get_user_data(t.handle));
    zwlr_foreign_toplevel_handle_v1_destroy(t.handle);
}

}  // namespace

ForeignToplevels::ForeignToplevels(Display& display) : display_(display) {
    if (!display_.foreignToplevelsName) return;
    manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        wl_registry_bind(display_.registry(), display_.foreignToplevelsName,
                         &zwlr_foreign_toplevel_manager_v1_interface,
                         std::min(display_.foreignToplevelsVersion, 3u)));
    zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &kManager, this);
}

ForeignToplevels::~ForeignToplevels() {
    for (auto& t : toplevels_) release(*t);
    if (manager_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(manager_));
}

void ForeignToplevels::onToplevel(zwlr_foreign_toplevel_handle_v1* handle) {
    auto t = std::make_unique<Toplevel>();
    t->handle = handle;
    t->id = nextId_++;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandle, new HandleData{this, t.get()});
    toplevels_.push_back(std::move(t));
}

void ForeignToplevels::onClosed(Toplevel& t) {
    auto it = std::find_if(toplevels_.begin(), toplevels_.end(),
                           [&](const auto& p) { return p.get() == &t; });
    if (it == toplevels_.end()) return;
    release(**it);
    toplevels_.erase(it);
}

// What the compositor said up to now: a look-up sees the toplevels as they are.
void ForeignToplevels::sync() {
    if (manager_) wl_display_roundtrip(display_.display());
}

ForeignToplevels::Toplevel* ForeignToplevels::find(ForeignWindow window) {
    for (auto& t : toplevels_)
        if (t->id == window.id && t->announced) return t.get();
    return nullptr;
}

std::optional<ForeignWindow> ForeignToplevels::activeWindow() {
    sync();
    for (auto& t : toplevels_)
        if (t->announced && t->activated && t->appId != "pellamor") return ForeignWindow{t->id};
    return std::nullopt;
}

std::optional<ForeignWindow> ForeignToplevels::findWindow(const char* className,
                                                          const char* title) {
    sync();
    for (auto& t : toplevels_) {
        if (!t->announced || t->appId == "pellamor") continue;
        if (className && strcasecmp(className, t->appId.c_str()) != 0) continue;
        if (title && t->title != title) continue;
        return ForeignWindow{t->id};
    }
    return std::nullopt;
}

bool ForeignToplevels::showWindow(ForeignWindow window, int showCmd) {
    sync();
    Toplevel* t = find(window);
    if (!t) return false;
    const bool wasVisible = !t->minimized;
    switch (showCmd) {
        case SW_HIDE:  // no client can hide another's window
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            zwlr_foreign_toplevel_handle_v1_set_minimized(t->handle);
            break;
        case SW_SHOWMAXIMIZED:
            zwlr_foreign_toplevel_handle_v1_unset_minimized(t->handle);
            zwlr_foreign_toplevel_handle_v1_set_maximized(t->handle);
            if (display_.seat) zwlr_foreign_toplevel_handle_v1_activate(t->handle, display_.seat);
            break;
        default:
            zwlr_foreign_toplevel_handle_v1_unset_minimized(t->handle);
            if (display_.seat) zwlr_foreign_toplevel_handle_v1_activate(t->handle, display_.seat);
            break;
    }
    wl_display_flush(display_.display());
    return wasVisible;
}

}  // namespace win16::wayland
