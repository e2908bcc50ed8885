// The headless stand-ins for other programs' windows: a list that tests fill (addForeignWindow)
// and that the Backend's calls on other programs' windows read and change, as the X11
// backend's x11_foreign.cpp does on a real display.
#include <algorithm>

#include "ascii.h"
#include "backend/headless/headless_backend.h"

namespace win16 {

namespace {
constexpr int kHide = 0;  // SW_HIDE

}  // namespace

// A null argument matches anything, so two nulls give the first window in the list. The class is
// compared without regard to case, the title exactly. The search goes in the order of adding, not
// of stacking, and finds hidden windows too.
std::optional<ForeignWindow> HeadlessBackend::findForeignWindow(const char* className,
                                                                const char* title) {
    std::lock_guard lock(mutex_);
    for (const ForeignInfo& w : foreign_) {
        if ((!className || equalNoCase(w.className, className)) && (!title || w.title == title))
            return ForeignWindow{w.id};
    }
    return std::nullopt;
}

// Returns whether the window was visible before the call, so false means either a hidden window or
// an unknown id.
bool HeadlessBackend::showForeignWindow(ForeignWindow window, int showCmd) {
    std::lock_guard lock(mutex_);
    for (ForeignInfo& w : foreign_) {
        if (w.id != window.id) continue;
        bool was = w.visible;
        w.visible = showCmd != kHide;
        // Any command but hide also puts the window on top, even when it was already visible.
        if (w.visible) {
            ++w.raised;
            w.layer = ++foreignLayers_;
        }
        return was;
    }
    return false;
}

std::uint64_t HeadlessBackend::addForeignWindow(std::string className, std::string title,
                                                bool visible) {
    // No lock is taken here, since the overload locks `mutex_` itself.
    return addForeignWindow(ForeignSpec{std::move(className), std::move(title), {}, 0, visible});
}

std::uint64_t HeadlessBackend::addForeignWindow(ForeignSpec request) {
    std::lock_guard lock(mutex_);
    std::uint64_t id = nextForeign_++;  // never reused, so a closed window's id stays dead
    ForeignInfo w;
    w.id = id;
    w.className = std::move(request.className);
    w.title = std::move(request.title);
    w.visible = request.visible;
    w.frame = request.frame;
    w.owner = request.owner;
    w.closesWhenPointedAt = request.closesWhenPointedAt;
    // The counter only grows, so the newest window lies above all earlier ones and no two share a
    // layer.
    w.layer = ++foreignLayers_;
    foreign_.push_back(std::move(w));
    if (request.active) activeForeign_ = id;
    return id;
}

void HeadlessBackend::setActiveForeignWindow(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    // The id is not checked against the list; 0 means that no window is active.
    activeForeign_ = id;
}

void HeadlessBackend::removeForeignWindow(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    forgetForeign(id);
}

// The caller holds `mutex_`, as removeForeignWindow and foreignWindowAt do. Clearing the active id
// here keeps activeForeignWindow from returning a window that has gone.
void HeadlessBackend::forgetForeign(std::uint64_t id) {
    std::erase_if(foreign_, [&](const ForeignInfo& w) { return w.id == id; });
    if (activeForeign_ == id) activeForeign_ = 0;
}

std::optional<ForeignWindow> HeadlessBackend::activeForeignWindow() {
    std::lock_guard lock(mutex_);
    if (!activeForeign_) return std::nullopt;
    return ForeignWindow{activeForeign_};
}

std::optional<ForeignWindow> HeadlessBackend::foreignParent(ForeignWindow window) {
    std::lock_guard lock(mutex_);
    for (const ForeignInfo& w : foreign_) {
        if (w.id != window.id || !w.owner) continue;
        // The owner's id stays in the entry after the owner is removed, so it counts only while
        // the list still holds that window.
        bool ownerLives = std::any_of(foreign_.begin(), foreign_.end(),
                                      [&](const ForeignInfo& o) { return o.id == w.owner; });
        if (ownerLives) return ForeignWindow{w.owner};
    }
    return std::nullopt;
}

std::optional<Rect> HeadlessBackend::foreignWindowRect(ForeignWindow window) {
    std::lock_guard lock(mutex_);
    for (const ForeignInfo& w : foreign_) {
        if (w.id == window.id) return w.frame;
    }
    return std::nullopt;
}

bool HeadlessBackend::moveForeignWindow(ForeignWindow window, const Rect& frame, bool raise) {
    std::lock_guard lock(mutex_);
    for (ForeignInfo& w : foreign_) {
        if (w.id != window.id) continue;
        w.frame = frame;
        // Counts each call that finds the window, even when the frame stays the same.
        ++w.moves;
        if (raise) {
            w.layer = ++foreignLayers_;
            ++w.raised;
        }
        return true;
    }
    return false;
}

// Among the visible windows that contain the point, the one with the highest layer wins.
std::optional<ForeignWindow> HeadlessBackend::foreignWindowAt(Point screen) {
    std::lock_guard lock(mutex_);
    const ForeignInfo* top = nullptr;
    for (const ForeignInfo& w : foreign_) {
        if (w.visible && w.frame.contains(screen) && (!top || w.layer > top->layer)) top = &w;
    }
    if (!top) return std::nullopt;
    // The id is copied first, because forgetForeign erases the entry that `top` points to. With
    // closesWhenPointedAt the caller thus gets an id that later lookups no longer find.
    std::uint64_t id = top->id;
    if (top->closesWhenPointedAt) forgetForeign(id);
    return ForeignWindow{id};
}

// Returns a copy, which the caller can read without the lock while the list changes.
std::optional<ForeignInfo> HeadlessBackend::foreignWindow(std::uint64_t id) const {
    std::lock_guard lock(mutex_);
    for (const ForeignInfo& w : foreign_) {
        if (w.id == id) return w;
    }
    return std::nullopt;
}

}  // namespace win16
