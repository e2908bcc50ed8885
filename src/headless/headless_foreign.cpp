/*
 * Simulates the windows of other programs as a list of records that the platform code queries and
 * changes and that tests fill. Stacking is a layer number taken from a growing counter, so the
 * largest is on top, and a single id, 0 for none, marks the active window. Public methods lock the
 * class's own mutex, while add() and forget() expect it to be held already. Changes that are
 * reported go through tell(), which runs after the lock is released and hands an event to the
 * registered callback. A window can also be planned for a program start and appears when
 * applyStartState() runs.
 */
#include "headless_foreign.h"

#include <algorithm>
#include <utility>

#include "ascii.h"

namespace win16 {

namespace {
constexpr int kHide = 0;  // SW_HIDE

}  // namespace

std::optional<ForeignWindow> HeadlessOtherPrograms::findWindow(const char* className,
                                                               const char* title) {
    std::lock_guard lock(mutex_);
    for (const ForeignInfo& w : windows_) {
        // A null argument matches anything. Class names compare without regard to case, titles
        // exactly. Among several matches the one added first wins, whatever the stacking.
        if ((!className || equalNoCase(w.className, className)) && (!title || w.title == title))
            return ForeignWindow{w.id};
    }
    return std::nullopt;
}

// Returns whether the window was visible before, not whether the call worked; an unknown id also
// gives false.
bool HeadlessOtherPrograms::showWindow(ForeignWindow window, int showCmd) {
    bool was = false, restored = false, activated = false;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(windows_.begin(), windows_.end(),
                               [&](const ForeignInfo& w) { return w.id == window.id; });
        if (it == windows_.end()) return false;
        was = it->visible;
        it->visible = showCmd != kHide;
        // Any command but hide also raises, restores and activates the window. Hiding leaves its
        // layer and the active window alone.
        if (it->visible) {
            ++it->raised;
            it->layer = ++layers_;
            restored = std::exchange(it->iconic, false);
            activated = active_ != it->id;
            active_ = it->id;
        }
    }
    // What to report was noted under the lock and is told only now, because tell() locks the same
    // mutex. A window that was already active is not announced again.
    if (restored) tell(window.id, ForeignChange::Changed);
    if (activated) tell(window.id, ForeignChange::Activated);
    return was;
}

std::vector<ForeignWindow> HeadlessOtherPrograms::topLevelWindows() {
    std::lock_guard lock(mutex_);
    std::vector<const ForeignInfo*> tops;
    for (const ForeignInfo& w : windows_)
        if (!w.owner) tops.push_back(&w);
    // Hidden windows are listed too. The pointers lead into windows_, so ids are copied out before
    // the lock ends.
    std::sort(tops.begin(), tops.end(),
              [](const ForeignInfo* a, const ForeignInfo* b) { return a->layer > b->layer; });
    std::vector<ForeignWindow> out;
    for (const ForeignInfo* w : tops) out.push_back({w->id});
    return out;
}

std::optional<ForeignWindowInfo> HeadlessOtherPrograms::describe(ForeignWindow window) {
    std::lock_guard lock(mutex_);
    for (const ForeignInfo& w : windows_) {
        // An iconic window has `visible` cleared, yet it is reported as visible together with its
        // iconic flag.
        if (w.id == window.id)
            return ForeignWindowInfo{w.title, w.className, w.pid, w.visible || w.iconic, w.iconic};
    }
    return std::nullopt;
}

void HeadlessOtherPrograms::watchWindows() {
    std::lock_guard lock(mutex_);
    watched_ = true;
}

bool HeadlessOtherPrograms::watched() const {
    std::lock_guard lock(mutex_);
    return watched_;
}

// Must be called without mutex_ held. The callback also runs unlocked, so it may take the
// backend's mutex or call back into this class. Nothing is told before watchWindows(); earlier
// changes are not made up for later.
void HeadlessOtherPrograms::tell(std::uint64_t id, ForeignChange change) {
    {
        std::lock_guard lock(mutex_);
        if (!watched_ || !tell_) return;
    }
    Event e;
    e.kind = EventKind::OtherWindow;
    e.foreign = id;
    e.change = change;
    tell_(std::move(e));
}

void HeadlessOtherPrograms::setIconic(std::uint64_t id, bool iconic) {
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(windows_.begin(), windows_.end(),
                               [&](const ForeignInfo& w) { return w.id == id; });
        // Setting the state a window already has changes nothing and sends no event.
        if (it == windows_.end() || it->iconic == iconic) return;
        it->iconic = iconic;
        // Restoring makes the window visible but, unlike showWindow(), neither raises nor
        // activates it.
        it->visible = !iconic;
        if (iconic && active_ == id) active_ = 0;
    }
    tell(id, ForeignChange::Changed);
}

std::uint64_t HeadlessOtherPrograms::addWindow(std::string className, std::string title,
                                               bool visible) {
    return addWindow(
        ForeignWindowDescription{std::move(className), std::move(title), {}, 0, visible});
}

std::uint64_t HeadlessOtherPrograms::addWindow(ForeignWindowDescription request) {
    std::uint64_t id = 0;
    // Read now because `request` is moved away before the events are sent.
    bool active = request.active;
    {
        std::lock_guard lock(mutex_);
        id = next_++;  // never reused, so a closed window's id stays dead
        add(id, std::move(request));
    }
    tell(id, ForeignChange::Created);
    if (active) tell(id, ForeignChange::Activated);
    return id;
}

// The caller holds mutex_ and sends the events afterwards. A new window starts on top.
void HeadlessOtherPrograms::add(std::uint64_t id, ForeignWindowDescription request) {
    ForeignInfo w;
    w.id = id;
    w.className = std::move(request.className);
    w.title = std::move(request.title);
    w.visible = request.visible;
    w.frame = request.frame;
    w.owner = request.owner;
    w.closesWhenPointedAt = request.closesWhenPointedAt;
    w.pid = request.pid;
    w.iconic = request.iconic;
    // Iconic wins when the description asks for both.
    if (w.iconic) w.visible = false;
    w.layer = ++layers_;
    windows_.push_back(std::move(w));
    if (request.active) active_ = id;
}

// The id is handed out now, but the window exists only after applyStartState(). A second call
// before that replaces the plan, and the first id then never gets a window.
std::uint64_t HeadlessOtherPrograms::showOnNextStart(ForeignWindowDescription window) {
    std::lock_guard lock(mutex_);
    nextStart_ = std::move(window);
    nextStartId_ = next_++;
    return nextStartId_;
}

void HeadlessOtherPrograms::applyStartState(pid_t pid, int showCmd) {
    std::uint64_t id = 0;
    bool active = false;
    {
        std::lock_guard lock(mutex_);
        // Kept even when no window is planned, since showForLastStart() relies on it.
        lastStart_ = pid;
        if (!nextStart_) return;
        // The show command decides about activation and overrides what the description said.
        active = nextStart_->active = startActivates(showCmd);
        if (!nextStart_->pid) nextStart_->pid = pid;
        id = nextStartId_;
        add(id, std::move(*nextStart_));
        nextStart_.reset();
        // Records the started process even if the window carries another pid, because
        // waitForFirstWindow() is asked about the process that was started.
        shown_.push_back(pid);
    }
    tell(id, ForeignChange::Created);
    if (active) tell(id, ForeignChange::Activated);
}

// Answers at once from the starts recorded so far; the time limit and the callback are not used,
// so a test never really waits.
bool HeadlessOtherPrograms::waitForFirstWindow(pid_t pid, Millis, const std::function<bool()>&) {
    std::lock_guard lock(mutex_);
    return std::find(shown_.begin(), shown_.end(), pid) != shown_.end();
}

std::uint64_t HeadlessOtherPrograms::showForLastStart(ForeignWindowDescription window) {
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        id = next_++;
        if (!window.pid) window.pid = lastStart_;
        add(id, std::move(window));
        // From here on waitForFirstWindow() answers true for that start.
        shown_.push_back(lastStart_);
    }
    tell(id, ForeignChange::Created);
    return id;
}

void HeadlessOtherPrograms::setActiveWindow(std::uint64_t id) {
    {
        std::lock_guard lock(mutex_);
        active_ = id;
    }
    // Zero means that no window is active, which is not announced.
    if (id) tell(id, ForeignChange::Activated);
}

void HeadlessOtherPrograms::removeWindow(std::uint64_t id) {
    {
        std::lock_guard lock(mutex_);
        forget(id);
    }
    tell(id, ForeignChange::Destroyed);
}

// Expects mutex_ to be held. Clearing active_ keeps activeWindow() from naming a window that is
// gone.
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
        // An owned window may outlive its owner; it then has no parent, rather than the id of a
        // dead one.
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
        // Raising puts the window on top without activating it, and no event is sent for a move.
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
        // Layers come from a counter that goes up with each use, so two windows never tie.
        if (w.visible && w.frame.contains(screen) && (!top || w.layer > top->layer)) top = &w;
    }
    if (!top) return std::nullopt;
    // Copied first, because forget() erases the record `top` points to. The caller then holds the
    // id of a window that has just vanished, and describe() finds nothing for it.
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
