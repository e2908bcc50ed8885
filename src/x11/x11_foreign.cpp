#include "x11_foreign.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "x11_client_walk.h"
#include "x11_connection.h"
#include "x11_errors.h"
#include "x11_startup_info.h"
#include "x11_tree.h"
#include "x11_wm_messages.h"

namespace win16::x11 {

namespace {

constexpr int kFrameDepth = 4;  // frames nest clients this deep at most

}  // namespace

ForeignClients::ForeignClients(Connection& connection, const Clock& clock,
                               std::function<bool(Window)> own,
                               std::function<void()> handleWaitingEvents, const Time& userTime)
    : connection_(connection),
      clock_(clock),
      own_(std::move(own)),
      handleWaitingEvents_(std::move(handleWaitingEvents)),
      userTime_(userTime),
      geometry_(connection),
      starts_(connection),
      tasks_(connection, own_),
      copy_(connection) {}

std::vector<ForeignWindow> ForeignClients::topLevelWindows() {
    std::vector<ForeignWindow> out;
    for (Window w : tasks_.clients()) out.push_back({w});
    return out;
}

bool ForeignClients::hasState(Window window) const {
    return Property(connection_.display(), window, connection_.atoms().wmState).exists();
}

bool ForeignClients::matchesTitle(Window window, const char* title) const {
    if (!title) return true;
    std::optional<std::string> text =
        windowTitle(connection_.display(), connection_.atoms(), window);
    return text && *text == title;
}

std::optional<Window> ForeignClients::find(const char* className, const char* title,
                                           const std::function<bool(Window)>& own) const {
    if (!connection_.alive()) return std::nullopt;
    ErrorTrap trap(connection_.display());  // any window of the walk may go meanwhile
    std::vector<Window> clients = topClients(connection_, kFrameDepth);
    std::erase_if(clients, own);
    std::vector<std::optional<std::string>> classes;
    if (className) classes = textsOf(connection_, clients, XA_WM_CLASS, XA_STRING);
    for (std::size_t i = 0; i < clients.size(); ++i) {
        if ((!className || namesClass(classes[i], className)) && matchesTitle(clients[i], title))
            return clients[i];
    }
    return std::nullopt;
}

void ForeignClients::activate(Window client) const {
    askWindowManager(connection_, client, connection_.atoms().netActiveWindow,
                     {kFromApplication, static_cast<long>(userTime_), 0, 0, 0});
    XRaiseWindow(connection_.display(), client);
}

bool ForeignClients::show(Window client, bool visible) const {
    if (!connection_.alive()) return false;
    Display* display = connection_.display();
    ErrorTrap trap(display);  // the client may go at any moment
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, client, &a)) return false;
    bool wasViewable = a.map_state == IsViewable;
    if (!visible) {
        XWithdrawWindow(display, client, connection_.screen());
    } else {
        if (!wasViewable) XMapRaised(display, client);
        activate(client);
    }
    XFlush(display);
    return wasViewable;
}

// --- For the platform -----------------------------------------------------------------

bool ForeignClients::takesFocus(Window client) const {
    Display* display = connection_.display();
    ErrorTrap trap(display);  // the client may go at any moment
    bool input = true;        // as window managers take a window without the hint
    if (XWMHints* hints = XGetWMHints(display, client)) {
        if (hints->flags & InputHint) input = hints->input != False;
        XFree(hints);
    }
    if (input) return true;
    Atom* protocols = nullptr;
    int count = 0;
    bool takeFocus = false;
    if (XGetWMProtocols(display, client, &protocols, &count)) {
        takeFocus = std::find(protocols, protocols + count, connection_.atoms().wmTakeFocus) !=
                    protocols + count;
        XFree(protocols);
    }
    return takeFocus;
}

void ForeignClients::applyStartState(pid_t pid, int showCmd) {
    launchedUnfocused_ = {};
    starts_.expect(pid, showCmd);
    started_ = {pid, showCmd};
}

// Shown normally or maximized, the window is also made active, as those show commands say
// (startActivates), and the wait lasts until the window manager has done so, where it takes
// such requests (_NET_ACTIVE_WINDOW): whoever started the program then finds its window the
// active one. The backend's own events keep arriving meanwhile; they wait in its queue for
// the next waitEvent.
bool ForeignClients::waitForFirstWindow(pid_t pid, Millis deadline,
                                        const std::function<bool()>& giveUp) {
    constexpr Millis kRecheck = 20;
    const bool activates = started_.pid != pid || startActivates(started_.showCmd);
    // Unmanaged, or under a window manager that takes no requests to activate, nothing would
    // make it active.
    const bool activation = activates && windowManagerRuns() &&
                            geometry_.wmSupports(connection_.atoms().netActiveWindow);
    Window client = None;
    bool asked = false;
    const Window activeBefore = desktopActiveWindow();
    // No window manager gives the focus to a window that takes none (ICCCM's No Input
    // model), so none names it active for long, if at all.
    auto shownUnfocused = [&] {
        if (takesFocus(client)) return false;
        launchedUnfocused_ = {client, activeBefore};
        return true;
    };
    for (;;) {
        if (client == None) client = starts_.shown(pid);
        if (client != None && !activation) return true;
        // A window manager may show the client inside its frame before it marks it as its
        // own (WM_STATE), and takes no request about it until then.
        if (client != None && !asked && hasState(client)) {
            asked = true;
            show(client, true);
            if (shownUnfocused()) return true;
        }
        if (client != None && desktopActiveWindow() == client) {
            shownUnfocused();
            return true;
        }
        if (!connection_.alive() || giveUp() || clock_.now() >= deadline) return client != None;
        handleWaitingEvents_();
        pollfd p{connection_.alive() ? ConnectionNumber(connection_.display()) : -1, POLLIN, 0};
        poll(&p, 1,
             static_cast<int>(std::min(kRecheck, std::max<Millis>(0, deadline - clock_.now()))));
    }
}

// A window manager runs when the root names its check window and that window names itself
// (EWMH); one that ended leaves behind the name of a window that is gone.
bool ForeignClients::windowManagerRuns() const {
    if (!connection_.alive()) return false;
    Display* display = connection_.display();
    const Atom check = connection_.atoms().netSupportingWmCheck;
    std::vector<long> named =
        Property(display, connection_.root(), check, XA_WINDOW, 1, Whose::Ours).longs();
    if (named.size() != 1) return false;
    std::vector<long> self =
        Property(display, static_cast<Window>(named[0]), check, XA_WINDOW, 1).longs();
    return self == named;
}

// A window manager may still be mapping it.
bool ForeignClients::exists(Window window) const {
    if (!connection_.alive()) return false;
    ErrorTrap trap(connection_.display());  // the window may be gone
    XWindowAttributes a{};
    return XGetWindowAttributes(connection_.display(), window, &a) != 0;
}

Window ForeignClients::desktopActiveWindow() const {
    if (!connection_.alive()) return None;
    std::vector<long> active =
        Property(connection_.display(), connection_.root(), connection_.atoms().netActiveWindow,
                 XA_WINDOW, 1, Whose::Ours)
            .longs();
    return active.size() == 1 ? static_cast<Window>(active[0]) : None;
}

void ForeignClients::onPressOnOwn() {
    activeAtPress_ = desktopActiveWindow();
    launchedUnfocused_ = {};
}

// A surface that takes no focus leaves the desktop's active window as it was when clicked;
// for the program the click still activated its own window, until the desktop names another.
// --- Startup notification -------------------------------------------------------------------

Window ForeignClients::startupWindow() {
    if (startupWindow_ == None && connection_.alive()) {
        XSetWindowAttributes attrs{};
        attrs.override_redirect = True;
        startupWindow_ = XCreateWindow(connection_.display(), connection_.root(), -1, -1, 1, 1, 0,
                                       0, InputOnly, CopyFromParent, CWOverrideRedirect, &attrs);
    }
    return startupWindow_;
}

std::string ForeignClients::beginStartup(const StartupInfo& info) {
    Window from = startupWindow();
    if (from == None) return {};
    char host[256] = "";
    ::gethostname(host, sizeof host - 1);
    // The time of the user's request goes in the id, so a window manager that keeps new
    // windows from taking the focus sees the user asked for this one.
    std::string id = std::string(host) + "-pellamor-" + std::to_string(::getpid()) + "-" +
                     std::to_string(++startups_) + "_TIME" + std::to_string(userTime_);
    const std::string bin = info.program.substr(info.program.rfind('/') + 1);
    StartupFields fields{{"ID", id},
                         {"NAME", info.name.empty() ? bin : info.name},
                         {"SCREEN", std::to_string(connection_.screen())},
                         {"BIN", bin}};
    if (!info.wmClass.empty()) fields.push_back({"WMCLASS", info.wmClass});
    sendStartupMessage(connection_, from, startupMessage("new", fields));
    return id;
}

void ForeignClients::endStartup(const std::string& id) {
    Window from = startupWindow();
    if (id.empty() || from == None) return;
    sendStartupMessage(connection_, from, startupMessage("remove", {{"ID", id}}));
}

std::optional<ForeignWindow> ForeignClients::activeWindow() {
    Window active = desktopActiveWindow();
    if (launchedUnfocused_.client != None) {
        // A window manager may name it for a moment, then no window (mutter does).
        bool unchanged = active == launchedUnfocused_.activeThen ||
                         active == launchedUnfocused_.client || active == None;
        if (unchanged && exists(launchedUnfocused_.client))
            return ForeignWindow{launchedUnfocused_.client};
        launchedUnfocused_ = {};
    }
    if (active == None || own_(active) || active == activeAtPress_) return std::nullopt;
    return ForeignWindow{active};
}

std::optional<ForeignWindow> ForeignClients::parentOf(ForeignWindow window) {
    if (!connection_.alive() || window.id == 0) return std::nullopt;
    ErrorTrap trap(connection_.display());  // the window may be gone
    Window owner = None;
    if (!XGetTransientForHint(connection_.display(), static_cast<Window>(window.id), &owner) ||
        owner == None || owner == connection_.root())
        return std::nullopt;
    return ForeignWindow{owner};
}

std::optional<Rect> ForeignClients::windowRect(ForeignWindow window) {
    if (own_(static_cast<Window>(window.id))) return std::nullopt;
    return geometry_.outerRect(static_cast<Window>(window.id));
}

bool ForeignClients::moveWindow(ForeignWindow window, const Rect& frame, bool raise) {
    if (own_(static_cast<Window>(window.id))) return false;
    return geometry_.move(static_cast<Window>(window.id), frame, raise);
}

std::optional<ForeignWindow> ForeignClients::windowAt(Point screen) {
    Window client = geometry_.clientAt(screen, own_);
    if (client == None) return std::nullopt;
    return ForeignWindow{client};
}

std::optional<ForeignWindow> ForeignClients::findWindow(const char* className, const char* title) {
    std::optional<Window> found = find(className, title, own_);
    if (!found) return std::nullopt;
    return ForeignWindow{*found};
}

std::string ForeignClients::announceCopy(const std::string& key) {
    return copy_.announce(key, ownWindows_);
}

void ForeignClients::onOwnWindows(std::vector<Window> windows) {
    ownWindows_ = std::move(windows);
    copy_.setTopLevels(ownWindows_);
}

bool ForeignClients::showWindow(ForeignWindow window, int showCmd) {
    constexpr int kHide = 0;
    if (window.id == 0 || own_(static_cast<Window>(window.id))) return false;
    return show(static_cast<Window>(window.id), showCmd != kHide);
}

}  // namespace win16::x11
