/*
 * Keeps a list of the toplevels the compositor announces and matches each new one to a remembered
 * launch. Property events gather in a toplevel's pending state; the done event copies that to
 * shown, looks for the launch on the first done, and queues events for the platform once watching
 * is on. A launch is recorded in two steps, beginStartup with the names and then applyStartState
 * with the pid, and waitForFirstWindow waits until a done marks it as shown. Look-ups read shown,
 * and those that sync first let the listeners run, which add and erase entries of the same list.
 */
#include "wayland_foreign.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace win16::wayland {

namespace {

// How long a launch awaits its first window: as long as the platform shows that it loads.
constexpr Millis kFirstWindowAwaited = 10000;
// The launches remembered for their programs' later windows.
constexpr std::size_t kLaunchesKept = 32;
// How often a wait for a launch's first window asks whether to give up.
constexpr Millis kRecheck = 20;

// Listener data of one handle, allocated in onToplevel and deleted in release. The toplevel
// pointer holds while the list grows, because the list keeps each Toplevel behind a unique_ptr.
struct HandleData {
    ForeignToplevels* owner;
    ForeignToplevels::Toplevel* toplevel;
};

// The slots are positional and follow the protocol's event order: title, app_id, output enter,
// output leave, state, done, closed, parent. Title, app_id and state write to pending alone, so
// look-ups do not see a half-told change before done.
const zwlr_foreign_toplevel_handle_v1_listener kHandle = {
    [](void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
        static_cast<HandleData*>(data)->toplevel->pending.title = title;
    },
    [](void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
        static_cast<HandleData*>(data)->toplevel->pending.appId = appId;
    },
    [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
    [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
    [](void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
        ForeignToplevels::Shown& t = static_cast<HandleData*>(data)->toplevel->pending;
        // Each state event carries the full set, so a flag missing from the array is off and must
        // not survive from the event before.
        t.activated = t.minimized = t.maximized = false;
        // wl_array counts its size in bytes: a size of 8 means two 32-bit states, and 0 ends the
        // loop at once.
        for (auto* s = static_cast<std::uint32_t*>(states->data);
             reinterpret_cast<char*>(s) < static_cast<char*>(states->data) + states->size; ++s) {
            if (*s == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) t.activated = true;
            if (*s == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED) t.minimized = true;
            if (*s == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MAXIMIZED) t.maximized = true;
        }
    },
    [](void* data, zwlr_foreign_toplevel_handle_v1*) {
        auto* d = static_cast<HandleData*>(data);
        d->owner->onDone(*d->toplevel);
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
    // The data is read out of the proxy, so this has to come before the proxy is destroyed.
    delete static_cast<HandleData*>(zwlr_foreign_toplevel_handle_v1_get_user_data(t.handle));
    zwlr_foreign_toplevel_handle_v1_destroy(t.handle);
}

// Goes by the app_id of the last done. Before the first done that is empty and the answer is
// false, so look-ups test announced as well.
bool ours(const ForeignToplevels::Toplevel& t) {
    return t.shown.appId == "pellamor";
}

}  // namespace

ForeignToplevels::ForeignToplevels(Display& display, const Clock& clock,
                                   std::function<void(Event)> tell,
                                   std::function<bool(Millis)> waitEvents)
    : display_(display), clock_(clock), tell_(std::move(tell)), waitEvents_(std::move(waitEvents)) {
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

// The new entry stays hidden from look-ups until its first done. Ids count up and are not reused,
// so an old ForeignWindow finds nothing rather than a later toplevel.
void ForeignToplevels::onToplevel(zwlr_foreign_toplevel_handle_v1* handle) {
    auto t = std::make_unique<Toplevel>();
    t->handle = handle;
    t->id = nextId_++;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandle, new HandleData{this, t.get()});
    toplevels_.push_back(std::move(t));
}

void ForeignToplevels::onDone(Toplevel& t) {
    const Shown before = t.shown;
    t.shown = t.pending;
    // Counts only the step from inactive to active, so a new title in an active window does not
    // change its place in topLevelWindows.
    if (t.shown.activated && !before.activated) t.activeSince = ++activations_;
    if (ours(t)) {
        t.announced = true;
        return;
    }
    // The launch is looked up here and not in onToplevel, because the app_id is known only from
    // the first done.
    if (!t.announced) {
        t.announced = true;
        if (Launch* launch = ownerOf(t)) {
            t.pid = launch->pid;
            // Only the launch's first toplevel gets the start state; later ones still get the pid.
            // Setting shown also ends waitForFirstWindow.
            if (!launch->shown) {
                launch->shown = true;
                applyStart(t, launch->showCmd);
            }
        }
        tell(t, ForeignChange::Created);
        if (t.shown.activated) tell(t, ForeignChange::Activated);
        return;
    }
    if (t.shown.title != before.title || t.shown.appId != before.appId ||
        t.shown.minimized != before.minimized || t.shown.maximized != before.maximized)
        tell(t, ForeignChange::Changed);
    if (t.shown.activated && !before.activated) tell(t, ForeignChange::Activated);
}

void ForeignToplevels::onClosed(Toplevel& t) {
    auto it = std::find_if(toplevels_.begin(), toplevels_.end(),
                           [&](const auto& p) { return p.get() == &t; });
    if (it == toplevels_.end()) return;
    // Told before release and erase, since t refers to the entry that erase destroys. A toplevel
    // closed before its first done was never told as Created, so it gets no Destroyed.
    if (t.announced && !ours(t)) tell(t, ForeignChange::Destroyed);
    release(**it);
    toplevels_.erase(it);
}

void ForeignToplevels::tell(const Toplevel& t, ForeignChange change) {
    if (!watching_) return;
    Event e;
    e.kind = EventKind::OtherWindow;
    e.foreign = t.id;
    e.change = change;
    e.time = clock_.now();
    tell_(std::move(e));
}

// --- The launches -------------------------------------------------------------------------

std::string ForeignToplevels::beginStartup(const StartupInfo& info) {
    nextAppIds_.clear();
    if (!info.wmClass.empty()) nextAppIds_.push_back(info.wmClass);
    // For "/usr/bin/Foo" rfind gives 8 and the name is "Foo". Without a slash it gives npos, and
    // npos + 1 wraps to 0, so the whole string is taken.
    if (!info.program.empty())
        nextAppIds_.push_back(info.program.substr(info.program.rfind('/') + 1));
    return {};  // Wayland has no startup notification beside the activation token
}

void ForeignToplevels::applyStartState(pid_t pid, int showCmd) {
    launches_.push_back({pid, showCmd, std::move(nextAppIds_), clock_.now(), false});
    nextAppIds_.clear();
    if (launches_.size() > kLaunchesKept) launches_.pop_front();
}

ForeignToplevels::Launch* ForeignToplevels::launchOf(pid_t pid) {
    // Newest first, since the system may give a finished program's pid to a later launch.
    for (auto it = launches_.rbegin(); it != launches_.rend(); ++it)
        if (it->pid == pid) return &*it;
    return nullptr;
}

// The toplevel shows for the first time, so after every launch remembered: first a launch
// that awaits its first window and names the app_id, then the latest that names it (the
// program's later windows), then one that awaits any (a script or a wrapper started the
// program; not a window of a program another launch names).
ForeignToplevels::Launch* ForeignToplevels::ownerOf(const Toplevel& t) {
    const Millis now = clock_.now();
    auto awaited = [&](const Launch& l) {
        // A launch at 5000 is awaited up to 14999; from 15000 on only its names can match it.
        return !l.shown && now < l.startedAt + kFirstWindowAwaited;
    };
    auto names = [&](const Launch& l) {
        return std::any_of(l.appIds.begin(), l.appIds.end(), [&](const std::string& appId) {
            return strcasecmp(appId.c_str(), t.shown.appId.c_str()) == 0;
        });
    };
    // Each pass goes over all launches, newest first, before the next rule is tried. Say "paint"
    // has shown its window and a newer "run.sh" still awaits one: a toplevel "Paint" goes to
    // "paint" in the second pass, and one called "calc" goes to "run.sh" in the third. The unary
    // plus turns the lambdas into function pointers of one type, which the braced list needs.
    for (auto want : {+[](bool a, bool n) { return a && n; }, +[](bool, bool n) { return n; },
                      +[](bool a, bool) { return a; }})
        for (auto it = launches_.rbegin(); it != launches_.rend(); ++it)
            if (want(awaited(*it), names(*it))) return &*it;
    return nullptr;
}

// A normal start needs nothing: the activation token the program got gives it the focus.
void ForeignToplevels::applyStart(const Toplevel& t, int showCmd) {
    switch (showCmd) {
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            zwlr_foreign_toplevel_handle_v1_set_minimized(t.handle);
            break;
        case SW_SHOWMAXIMIZED:
            zwlr_foreign_toplevel_handle_v1_set_maximized(t.handle);
            break;
        default:
            return;
    }
    wl_display_flush(display_.display());
}

// The launch is looked up anew each round, because onDone marks it while waitEvents_ dispatches. A
// window already taken counts even past the deadline, as shown is tested first. With the time at
// 1000, a deadline of 5000 waits to 1020 and one of 1015 waits to 1015.
bool ForeignToplevels::waitForFirstWindow(pid_t pid, Millis deadline,
                                          const std::function<bool()>& giveUp) {
    for (;;) {
        const Launch* launch = launchOf(pid);
        if (!launch || launch->shown) return launch != nullptr;
        const Millis now = clock_.now();
        if (!manager_ || giveUp() || now >= deadline) return false;
        if (!waitEvents_(std::min(deadline, now + kRecheck))) return false;
    }
}

// --- The toplevels ------------------------------------------------------------------------

// What the compositor said up to now: a look-up sees the toplevels as they are.
void ForeignToplevels::sync() {
    // The round trip dispatches events, so onDone and onClosed can run inside it: take no Toplevel
    // pointer before this call and use it after.
    if (manager_) wl_display_roundtrip(display_.display());
}

ForeignToplevels::Toplevel* ForeignToplevels::find(ForeignWindow window) {
    for (auto& t : toplevels_)
        if (t->id == window.id && t->announced && !ours(*t)) return t.get();
    return nullptr;
}

std::optional<ForeignWindow> ForeignToplevels::activeWindow() {
    sync();
    for (auto& t : toplevels_)
        if (t->announced && t->shown.activated && !ours(*t)) return ForeignWindow{t->id};
    return std::nullopt;
}

std::optional<ForeignWindow> ForeignToplevels::findWindow(const char* className,
                                                          const char* title) {
    sync();
    for (auto& t : toplevels_) {
        if (!t->announced || ours(*t)) continue;
        // A null class or title matches any toplevel. The class is compared without regard to
        // case, the title exactly.
        if (className && strcasecmp(className, t->shown.appId.c_str()) != 0) continue;
        if (title && t->shown.title != title) continue;
        return ForeignWindow{t->id};
    }
    return std::nullopt;
}

// As the compositor's events last told them: the platform asks again when they tell of a
// change, so the list needs no round trip of its own.
std::vector<ForeignWindow> ForeignToplevels::topLevelWindows() {
    std::vector<const Toplevel*> listed;
    for (const auto& t : toplevels_)
        if (t->announced && !ours(*t)) listed.push_back(t.get());
    // Toplevels never active have activeSince 0 and come last, the higher id first: 5, 3, 0 (id
    // 9), 0 (id 4).
    std::sort(listed.begin(), listed.end(), [](const Toplevel* a, const Toplevel* b) {
        return a->activeSince != b->activeSince ? a->activeSince > b->activeSince : a->id > b->id;
    });
    std::vector<ForeignWindow> out;
    for (const Toplevel* t : listed) out.push_back({t->id});
    return out;
}

std::optional<ForeignWindowInfo> ForeignToplevels::describe(ForeignWindow window) {
    const Toplevel* t = find(window);
    if (!t) return std::nullopt;
    return ForeignWindowInfo{t->shown.title, t->shown.appId, t->pid, true, t->shown.minimized};
}

bool ForeignToplevels::showWindow(ForeignWindow window, int showCmd) {
    sync();
    Toplevel* t = find(window);
    if (!t) return false;
    // Read before the requests go out, since the result tells the state before the call, as the
    // last done gave it.
    const bool wasVisible = !t->shown.minimized;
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
