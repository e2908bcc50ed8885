#include "x11_task_list.h"

#include <algorithm>

#include "x11_client_walk.h"
#include "x11_connection.h"
#include "x11_errors.h"
#include "x11_tree.h"

namespace win16::x11 {

std::optional<std::string> windowTitle(Display* display, const Atoms& atoms, Window window) {
    Property name(display, window, atoms.netWmName, atoms.utf8String);
    if (std::optional<std::string> text = name.text()) return text;
    ErrorTrap trap(display);
    XTextProperty text{};
    if (!XGetWMName(display, window, &text) || !text.value) return std::nullopt;
    char** list = nullptr;
    int count = 0;
    std::optional<std::string> result;
    if (Xutf8TextPropertyToTextList(display, &text, &list, &count) >= Success && count > 0)
        result = list[0];
    if (list) XFreeStringList(list);
    XFree(text.value);
    return result;
}

std::vector<DesktopBar> strutBars(const std::vector<long>& strut, Size screen) {
    if (strut.size() != 4 && strut.size() < 12) return {};
    auto value = [&](std::size_t i) { return static_cast<int>(std::max(0L, strut[i])); };
    // The extent along the edge: the partial strut's start and end (inclusive), else all.
    auto span = [&](std::size_t start, int whole) {
        if (strut.size() < 12) return std::pair{0, whole};
        return std::pair{value(start), std::min(whole, value(start + 1) + 1)};
    };
    std::vector<DesktopBar> bars;
    auto add = [&](ScreenEdge edge, int depth, Rect strip) {
        if (depth > 0 && !strip.empty()) bars.push_back({edge, depth, strip});
    };
    auto [ls, le] = span(4, screen.height);
    add(ScreenEdge::Left, value(0), {0, ls, value(0), le});
    auto [rs, re] = span(6, screen.height);
    add(ScreenEdge::Right, value(1), {screen.width - value(1), rs, screen.width, re});
    auto [ts, te] = span(8, screen.width);
    add(ScreenEdge::Top, value(2), {ts, 0, te, value(2)});
    auto [bs, be] = span(10, screen.width);
    add(ScreenEdge::Bottom, value(3), {bs, screen.height - value(3), be, screen.height});
    return bars;
}

TaskList::TaskList(Connection& connection, std::function<bool(Window)> own)
    : connection_(connection), own_(std::move(own)) {}

std::vector<Window> TaskList::clients() const {
    if (!connection_.alive()) return {};
    const Atoms& atoms = connection_.atoms();
    Display* display = connection_.display();
    Property stacking(display, connection_.root(), atoms.netClientListStacking, XA_WINDOW, 1 << 16,
                      Whose::Ours);
    std::vector<long> ids = stacking.longs();
    if (ids.empty()) {
        Property list(display, connection_.root(), atoms.netClientList, XA_WINDOW, 1 << 16,
                      Whose::Ours);
        ids = list.longs();
    }
    std::vector<Window> out;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {  // the lists run bottom to top
        auto w = static_cast<Window>(*it);
        if (!own_(w)) out.push_back(w);
    }
    return out;
}

std::optional<ForeignWindowInfo> TaskList::describe(Window client) const {
    if (!connection_.alive()) return std::nullopt;
    Display* display = connection_.display();
    const Atoms& atoms = connection_.atoms();
    Property state(display, client, atoms.wmState, atoms.wmState);
    std::vector<long> wmState = state.longs();
    if (wmState.empty()) return std::nullopt;  // gone, or withdrawn
    ForeignWindowInfo info;
    info.title = windowTitle(display, atoms, client).value_or("");
    Property wmClass(display, client, XA_WM_CLASS, XA_STRING);
    if (std::optional<std::string> names = wmClass.text()) {
        // "instance\0class\0": the class names the program to the desktop.
        std::size_t cut = names->find('\0');
        std::string cls = cut == std::string::npos ? "" : names->substr(cut + 1);
        info.className = cls.substr(0, cls.find('\0'));
    }
    Property pid(display, client, atoms.netWmPid, XA_CARDINAL);
    if (std::vector<long> v = pid.longs(); !v.empty()) info.pid = static_cast<pid_t>(v[0]);
    Property netState(display, client, atoms.netWmState, XA_ATOM);
    std::vector<long> states = netState.longs();
    bool hidden = std::find(states.begin(), states.end(),
                            static_cast<long>(atoms.netWmStateHidden)) != states.end();
    info.iconic = wmState[0] == IconicState || hidden;
    info.visible = wmState[0] == NormalState || info.iconic;
    return info;
}

// Our PropertyChangeMask on each new client; the server forgets it with the window.
void TaskList::follow(const std::vector<Window>& clients) {
    std::set<Window> now(clients.begin(), clients.end());
    ErrorTrap trap(connection_.display());
    for (Window w : now)
        if (!known_.count(w)) XSelectInput(connection_.display(), w, PropertyChangeMask);
    known_ = std::move(now);
}

void TaskList::watch() {
    if (watching_) return;
    watching_ = true;
    follow(clients());
}

std::vector<DesktopBar> TaskList::readBars() const {
    Display* display = connection_.display();
    const Atoms& atoms = connection_.atoms();
    Size screen{DisplayWidth(display, connection_.screen()),
                DisplayHeight(display, connection_.screen())};
    // Two round trips for any number of clients: the partial struts, then the whole ones.
    std::vector<Window> clients(known_.begin(), known_.end());
    std::vector<std::vector<long>> struts =
        cardinalsOf(connection_, clients, atoms.netWmStrutPartial);
    std::vector<Window> older;
    for (std::size_t i = 0; i < clients.size(); ++i)
        if (struts[i].size() < 12) older.push_back(clients[i]);
    std::vector<std::vector<long>> wholes = cardinalsOf(connection_, older, atoms.netWmStrut);
    for (std::vector<long>& strut : wholes) struts.push_back(std::move(strut));
    std::vector<DesktopBar> bars;
    for (const std::vector<long>& strut : struts)
        if (strut.size() >= 12 || strut.size() == 4)
            for (const DesktopBar& bar : strutBars(strut, screen)) bars.push_back(bar);
    return bars;
}

std::vector<DesktopBar> TaskList::bars() {
    if (!connection_.alive()) return {};
    if (!barsWatched_) {
        barsWatched_ = true;
        follow(clients());
        bars_ = readBars();
    }
    return bars_;
}

void TaskList::onProperty(const XPropertyEvent& p, std::vector<Event>& out) {
    if (!watching_ && !barsWatched_) return;
    const Atoms& atoms = connection_.atoms();
    auto tell = [&](Window w, ForeignChange change) {
        if (!watching_) return;
        Event e;
        e.kind = EventKind::OtherWindow;
        e.foreign = w;
        e.change = change;
        out.push_back(std::move(e));
    };
    auto barsMayHaveChanged = [&] {
        if (!barsWatched_) return;
        std::vector<DesktopBar> now = readBars();
        if (now == bars_) return;
        bars_ = std::move(now);
        out.push_back(Event{.kind = EventKind::DesktopBarsChanged});
    };
    if (p.window == connection_.root()) {
        if (p.atom == atoms.netClientList || p.atom == atoms.netClientListStacking) {
            std::set<Window> before = known_;
            follow(clients());
            for (Window w : known_)
                if (!before.count(w)) tell(w, ForeignChange::Created);
            for (Window w : before)
                if (!known_.count(w)) tell(w, ForeignChange::Destroyed);
            if (before != known_) barsMayHaveChanged();
        } else if (p.atom == atoms.netActiveWindow) {
            Property active(connection_.display(), connection_.root(), atoms.netActiveWindow,
                            XA_WINDOW, 1, Whose::Ours);
            std::vector<long> v = active.longs();
            auto w = v.empty() ? None : static_cast<Window>(v[0]);
            if (known_.count(w)) tell(w, ForeignChange::Activated);
        }
        return;
    }
    if (!known_.count(p.window)) return;
    if (p.atom == atoms.wmState || p.atom == atoms.netWmState || p.atom == atoms.netWmName ||
        p.atom == XA_WM_NAME)
        tell(p.window, ForeignChange::Changed);
    else if (p.atom == atoms.netWmStrutPartial || p.atom == atoms.netWmStrut)
        barsMayHaveChanged();
}

}  // namespace win16::x11
