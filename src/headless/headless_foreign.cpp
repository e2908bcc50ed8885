#include "headless_foreign.h"

#include <algorithm>

#include "ascii.h"

namespace win16 {

namespace {
constexpr int kHide = 0;  // SW_HIDE

}  // namespace

std::optional<ForeignWindow> HeadlessOtherPrograms::findWindow(const char* className,
                                                               const char* title) {
    std::lock_guard lock(mutex_);
    for (const ForeignInfo& w : windows_) {
        if ((!className || equalNoCase(w.className, className)) && (!title || w.title == title))
            return ForeignWindow{w.id};
    }
    return std::nullopt;
}

bool HeadlessOtherPrograms::showWindow(ForeignWindow window, int showCmd) {
    std::lock_guard lock(mutex_);
    for (ForeignInfo& w : windows_) {
        if (w.id != window.id) continue;
        bool was = w.visible;
        w.visible = showCmd != kHide;
        if (w.visible) {
            ++w.raised;
            w.layer = ++layers_;
        }
        return was;
    }
    return false;
}

std::uint64_t HeadlessOtherPrograms::addWindow(std::string className, std::string title,
                                               bool visible) {
    return addWindow(ForeignSpec{std::move(className), std::move(title), {}, 0, visible});
}

std::uint64_t HeadlessOtherPrograms::addWindow(ForeignSpec request) {
    std::lock_guard lock(mutex_);
    std::uint64_t id = next_++;  // never reused, so a closed window's id stays dead
    add(id, std::move(request));
    return id;
}

void HeadlessOtherPrograms::add(std::uint64_t id, ForeignSpec request) {
    ForeignInfo w;
    w.id = id;
    w.className = std::move(request.className);
    w.title = std::move(request.title);
    w.visible = request.visible;
    w.frame = request.frame;
    w.owner = request.owner;
    w.closesWhenPointedAt = request.closesWhenPointedAt;
    w.layer = ++layers_;
    windows_.push_back(std::move(w));
    if (request.active) active_ = id;
}

std::uint64_t HeadlessOtherPrograms::showOnNextStart(ForeignSpec window) {
    std::lock_guard lock(mutex_);
    nextStart_ = std::move(window);
    nextStartId_ = next_++;
    return nextStartId_;
}

void HeadlessOtherPrograms::applyStartState(pid_t pid, int showCmd) {
    std::lock_guard lock(mutex_);
    lastStart_ = pid;
    if (!nextStart_) return;
    nextStart_->active = startActivates(showCmd);
    add(nextStartId_, std::move(*nextStart_));
    nextStart_.reset();
    shown_.push_back(pid);
}

bool HeadlessOtherPrograms::waitForFirstWindow(pid_t pid, Millis, const std::function<bool()>&) {
    std::lock_guard lock(mutex_);
    return std::find(shown_.begin(), shown_.end(), pid) != shown_.end();
}

std::uint64_t HeadlessOtherPrograms::showForLastStart(ForeignSpec window) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = next_++;
    add(id, std::move(window));
    shown_.push_back(lastStart_);
    return id;
}

void HeadlessOtherPrograms::setActiveWindow(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    active_ = id;
}

void HeadlessOtherPrograms::removeWindow(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    forget(id);
}

void HeadlessOtherPrograms::forget(std::uint64_t id) {
    std::erase_if(windows_, [&](const ForeignInfo& w) { return w.id == id; });
    if (active_ == id) active_ = 0;
}

std::optional<ForeignWindow> HeadlessOtherPrograms::activeWindow() {
    std::lock_guard lock(mutex_);
    if (!active_) return std::nullopt;
    return ForeignWindow{active_};
}

std::optional<ForeignWindow> HeadlessOtherPrograms::parentOf(ForeignWindow window) {
    std::lock_guard lock(mutex_);
    for (const ForeignInfo& w : windows_) {
        if (w.id != window.id || !w.owner) continue;
        bool ownerLives = std::any_of(windows_.begin(), windows_.end(),
                                      [&](const ForeignInfo& o) { return o.id == w.owner; });
        if (ownerLives) return ForeignWindow{w.owner};
    }
    return std::nullopt;
}

std::optional<Rect> HeadlessOtherPrograms::windowRect(ForeignWindow window) {
    std::lock_guard lock(mutex_);
    for (const ForeignInfo& w : windows_) {
        if (w.id == window.id) return w.frame;
    }
    return std::nullopt;
}

bool HeadlessOtherPrograms::moveWindow(ForeignWindow window, const Rect& frame, bool raise) {
    std::lock_guard lock(mutex_);
    for (ForeignInfo& w : windows_) {
        if (w.id != window.id) continue;
        w.frame = frame;
        ++w.moves;
        if (raise) {
            w.layer = ++layers_;
            ++w.raised;
        }
        return true;
    }
    return false;
}

std::optional<ForeignWindow> HeadlessOtherPrograms::windowAt(Point screen) {
    std::lock_guard lock(mutex_);
    const ForeignInfo* top = nullptr;
    for (const ForeignInfo& w : windows_) {
        if (w.visible && w.frame.contains(screen) && (!top || w.layer > top->layer)) top = &w;
    }
    if (!top) return std::nullopt;
    std::uint64_t id = top->id;
    if (top->closesWhenPointedAt) forget(id);
    return ForeignWindow{id};
}

std::optional<ForeignInfo> HeadlessOtherPrograms::window(std::uint64_t id) const {
    std::lock_guard lock(mutex_);
    for (const ForeignInfo& w : windows_) {
        if (w.id == id) return w;
    }
    return std::nullopt;
}

}  // namespace win16
