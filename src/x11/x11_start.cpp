/*
 * Holds each launch's show command until a window of that process turns up, either when a child of
 * the root is mapped or when shown() goes looking. Both paths end in applyTo(), which moves the
 * process from waiting_ to found_ and sends the request, so a start state is applied at most once
 * per expect(). A process nobody announced can still be found by shown(), but it is not
 * remembered.
 */
#include "x11_start.h"

#include <algorithm>

#include "x11_connection.h"
#include "x11_errors.h"
#include "x11_tree.h"
#include "x11_wm_messages.h"

namespace win16::x11 {

namespace {

constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;
constexpr std::size_t kFoundKept = 8;

}  // namespace

void StartStates::expect(pid_t pid, int showCmd) {
    // pidOf() gives 0 for a window without a usable pid, so waiting for 0 would match any such
    // window.
    if (!connection_.alive() || pid <= 0) return;
    watchRoot();
    std::erase_if(found_, [pid](const auto& entry) { return entry.first == pid; });  // reused
    waiting_.push_back({pid, showCmd});
}

void StartStates::watchRoot() {
    if (watching_) return;
    watching_ = true;
    connection_.watchRoot(SubstructureNotifyMask);
}

pid_t StartStates::pidOf(Window window) const {
    std::vector<long> pid =
        Property(connection_.display(), window, connection_.atoms().netWmPid, XA_CARDINAL, 1)
            .longs();
    return pid.size() == 1 ? static_cast<pid_t>(pid[0]) : 0;
}

// Looks at the window and one level below it; deeper clients are left to listedClientOf(). Both
// callers hold an ErrorTrap, as a window may vanish between the queries.
Window StartStates::clientOf(Window window, pid_t pid) const {
    if (pidOf(window) == pid) return window;
    for (Window child : Children(connection_.display(), window))
        if (pidOf(child) == pid) return child;
    return None;
}

Window StartStates::listedClientOf(pid_t pid, bool viewableOnly) const {
    Display* display = connection_.display();
    Property list(display, connection_.root(), connection_.atoms().netClientList, XA_WINDOW,
                  1 << 16, Whose::Ours);
    for (long id : list.longs()) {
        auto client = static_cast<Window>(id);
        XWindowAttributes a{};
        // The pid is compared first, so attributes are fetched only for this process's clients.
        if (pidOf(client) == pid && (!viewableOnly || (XGetWindowAttributes(display, client, &a) &&
                                                       a.map_state == IsViewable)))
            return client;
    }
    return None;
}

void StartStates::onRootChildMapped(Window window) {
    ErrorTrap trap(connection_.display());  // the window may be gone already
    for (std::size_t i = 0; i < waiting_.size(); ++i) {
        pid_t pid = waiting_[i].pid;
        Window client = clientOf(window, pid);
        if (client == None) client = listedClientOf(pid, false);
        if (client != None) {
            applyTo(client, pid);
            // One mapping serves one launch, and applyTo() has just erased from the vector being
            // walked.
            return;
        }
    }
}

Window StartStates::shown(pid_t pid) {
    if (!connection_.alive()) return None;
    auto seen = std::find_if(found_.begin(), found_.end(),
                             [pid](const auto& entry) { return entry.first == pid; });
    // Answered from memory, without asking the server whether the window is still viewable.
    if (seen != found_.end()) return seen->second;
    Display* display = connection_.display();
    ErrorTrap trap(display);  // the root's windows come and go meanwhile
    for (Window child : Children(display, connection_.root())) {
        XWindowAttributes a{};
        // Override-redirect children such as menus are passed over; a client inside a frame of
        // that kind is still reached through the client list below.
        if (!XGetWindowAttributes(display, child, &a) || a.map_state != IsViewable ||
            a.override_redirect)
            continue;
        if (Window client = clientOf(child, pid)) {
            applyTo(client, pid);
            return client;
        }
    }
    if (Window client = listedClientOf(pid, true)) {
        applyTo(client, pid);
        return client;
    }
    return None;
}

void StartStates::applyTo(Window client, pid_t pid) {
    auto it = std::find_if(waiting_.begin(), waiting_.end(),
                           [pid](const Waiting& w) { return w.pid == pid; });
    if (it == waiting_.end()) return;
    // Copied out because the erase invalidates the iterator.
    int showCmd = it->showCmd;
    waiting_.erase(it);
    // The oldest entry makes room, so found_ never holds more than eight.
    if (found_.size() == kFoundKept) found_.pop_front();
    found_.emplace_back(pid, client);
    Display* display = connection_.display();
    // Any other command, such as 1, sends no request; the window is only remembered.
    if (showCmd == kShowMinimized) {
        XIconifyWindow(display, client, connection_.screen());
    } else if (showCmd == kShowMaximized) {
        const Atoms& atoms = connection_.atoms();
        askWindowState(connection_, client, true, atoms.netWmStateMaximizedVert,
                       atoms.netWmStateMaximizedHorz);
    }
    XFlush(display);
}

}  // namespace win16::x11
