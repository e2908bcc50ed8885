/*
 * Lists the windows other clients have on the desktop, describes each one, and works out which
 * screen edges their struts reserve. Until something calls watch() or bars(), queries go to the
 * server; after that, follow() keeps the client list in listed_ and a per-window cache in known_,
 * and onProperty() keeps both current from PropertyNotify events. Window changes become events
 * only after watch(), bar changes only after bars(). Strut data flows from readStruts() through
 * strutBars() into known_, and barsChanged() gathers it into bars_.
 */
#include "x11_task_list.h"

#include <algorithm>

#include "x11_client_walk.h"
#include "x11_connection.h"
#include "x11_errors.h"
#include "x11_tree.h"

namespace win16::x11 {

// The UTF-8 name wins; the older WM_NAME is converted from its own encoding only when that is
// missing. Nullopt means that neither could be read.
std::optional<std::string> windowTitle(Display* display, const Atoms& atoms, Window window) {
    Property name(display, window, atoms.netWmName, atoms.utf8String);
    if (std::optional<std::string> text = name.text()) return text;
    ErrorTrap trap(display);
    XTextProperty text{};
    if (!XGetWMName(display, window, &text) || !text.value) return std::nullopt;
    char** list = nullptr;
    int count = 0;
    std::optional<std::string> result;
    // A positive result counts characters that could not be converted, so a partly converted title
    // is still accepted.
    if (Xutf8TextPropertyToTextList(display, &text, &list, &count) >= Success && count > 0)
        result = list[0];
    if (list) XFreeStringList(list);
    XFree(text.value);
    return result;
}

// Takes 4 values (whole edges) or at least 12 (with extents); any other length gives no bars. On a
// 1920x1080 screen, a bottom strut of 40 with start 0 and end 1919 gives the strip {0, 1040, 1920,
// 1080}.
std::vector<DesktopBar> strutBars(const std::vector<long>& strut, Size screen) {
    if (strut.size() != 4 && strut.size() < 12) return {};
    // The values come from another client, so negative ones count as 0.
    auto value = [&](std::size_t i) { return static_cast<int>(std::max(0L, strut[i])); };
    // The extent along the edge: the partial strut's start and end (inclusive), else all.
    auto span = [&](std::size_t start, int whole) {
        if (strut.size() < 12) return std::pair{0, whole};
        // The property's end is inclusive while the strip's is exclusive, hence the + 1; the
        // result is cut to the edge's length.
        return std::pair{value(start), std::min(whole, value(start + 1) + 1)};
    };
    std::vector<DesktopBar> bars;
    auto add = [&](ScreenEdge edge, int depth, Rect strip) {
        // One window may reserve several edges and gives a bar for each; an edge with no depth or
        // an empty extent gives none.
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

std::vector<Window> TaskList::readClients() const {
    if (!connection_.alive()) return {};
    const Atoms& atoms = connection_.atoms();
    // Both asked for at once: the stacking order where the window manager keeps one.
    std::vector<std::vector<long>> lists =
        propertiesOf(connection_, connection_.root(),
                     {atoms.netClientListStacking, atoms.netClientList}, XA_WINDOW);
    // Without a stacking list the plain client list serves, which runs from the oldest window;
    // reversed below, it gives the newest first instead of the topmost.
    std::vector<long>& ids = lists[0].empty() ? lists[1] : lists[0];
    std::vector<Window> out;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {  // the lists run bottom to top
        auto w = static_cast<Window>(*it);
        if (!own_(w)) out.push_back(w);
    }
    return out;
}

// While following, the list is as fresh as the last client list notification handled by
// onProperty(); otherwise each call asks the server.
std::vector<Window> TaskList::clients() {
    return following() && connection_.alive() ? listed_ : readClients();
}

std::optional<ForeignWindowInfo> TaskList::readDescription(Window client) const {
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
        // For "xterm\0XTerm\0" the cut is at 5, the rest is "XTerm\0", and the next line drops its
        // trailing null. A value without a separator leaves the class name empty.
        std::string cls = cut == std::string::npos ? "" : names->substr(cut + 1);
        info.className = cls.substr(0, cls.find('\0'));
    }
    Property pid(display, client, atoms.netWmPid, XA_CARDINAL);
    if (std::vector<long> v = pid.longs(); !v.empty()) info.pid = static_cast<pid_t>(v[0]);
    Property netState(display, client, atoms.netWmState, XA_ATOM);
    std::vector<long> states = netState.longs();
    bool hidden = std::find(states.begin(), states.end(),
                            static_cast<long>(atoms.netWmStateHidden)) != states.end();
    // Either sign is enough: a window whose WM_STATE is still normal counts as iconic when its
    // state list says hidden.
    info.iconic = wmState[0] == IconicState || hidden;
    // An iconic window counts as visible too, so callers must look at both flags to tell whether
    // it is on show.
    info.visible = wmState[0] == NormalState || info.iconic;
    return info;
}

// A followed client's properties are read once; their PropertyNotify drops what was read.
std::optional<ForeignWindowInfo> TaskList::describe(Window client) {
    auto it = following() ? known_.find(client) : known_.end();
    if (it == known_.end()) return readDescription(client);
    if (!it->second.described) it->second.described = readDescription(client);
    return *it->second.described;
}

// Our PropertyChangeMask on each new client, before anything of it is read, so no change
// after the read goes unheard; the server forgets the mask with the window.
std::pair<std::vector<Window>, std::vector<Window>> TaskList::follow() {
    listed_ = readClients();
    std::map<Window, Client> now;
    std::vector<Window> added;
    ErrorTrap trap(connection_.display());
    for (Window w : listed_) {
        // A window listed twice is taken once; its entry has already left known_, so the second
        // time it would pass for a new client.
        if (now.count(w)) continue;
        auto it = known_.find(w);
        if (it != known_.end()) {
            // Moving the map node keeps the cached description and bars of a client that stays.
            now.insert(known_.extract(it));
            continue;
        }
        XSelectInput(connection_.display(), w, PropertyChangeMask);
        now.emplace(w, Client{});
        added.push_back(w);
    }
    std::vector<Window> dropped;
    // Entries of clients still listed were moved out above, so what is left in known_ belongs to
    // windows that went.
    for (const auto& [w, client] : known_) dropped.push_back(w);
    known_ = std::move(now);
    // Must come after known_ is replaced, because readStruts() stores its results in the entries
    // there. Clients that stayed keep the bars they had.
    if (barsWatched_) readStruts(added);
    return {added, dropped};
}

void TaskList::watch() {
    if (watching_) return;
    // The result is dropped on purpose of order: windows already there when watching starts are
    // not announced as created.
    if (!following()) follow();
    watching_ = true;
}

// Three round trips for any number of clients: the partial struts, then the whole ones of
// the clients without, then the depth of the windows that reserve a strip.
void TaskList::readStruts(const std::vector<Window>& clients) {
    if (clients.empty()) return;
    Display* display = connection_.display();
    const Atoms& atoms = connection_.atoms();
    Size screen{DisplayWidth(display, connection_.screen()),
                DisplayHeight(display, connection_.screen())};
    std::vector<std::vector<long>> struts =
        cardinalsOf(connection_, clients, atoms.netWmStrutPartial);
    std::vector<Window> older;
    for (std::size_t i = 0; i < clients.size(); ++i)
        if (struts[i].size() < 12) older.push_back(clients[i]);
    std::vector<std::vector<long>> wholes = cardinalsOf(connection_, older, atoms.netWmStrut);
    // The same size test in the same order as above keeps k in step with older.
    for (std::size_t i = 0, k = 0; i < clients.size(); ++i)
        if (struts[i].size() < 12) struts[i] = std::move(wholes[k++]);
    std::vector<Window> reserving;
    std::vector<std::vector<DesktopBar>> bars(clients.size());
    for (std::size_t i = 0; i < clients.size(); ++i) {
        bars[i] = strutBars(struts[i], screen);
        if (!bars[i].empty()) reserving.push_back(clients[i]);
    }
    std::vector<std::optional<Size>> sizes = sizesOf(connection_, reserving);
    for (std::size_t i = 0, k = 0; i < clients.size(); ++i) {
        // The window lies against the inner side of its strip, which may take in other bars'
        // strips nearer the edge: the bar is as deep as its window, no deeper than the strip.
        const std::optional<Size> size = bars[i].empty() ? std::nullopt : sizes[k++];
        for (DesktopBar& bar : bars[i]) {
            bool across = bar.edge == ScreenEdge::Left || bar.edge == ScreenEdge::Right;
            // A strip 70 deep whose window is 30 deep gives a thickness of 30; without a known
            // size the strip's depth stands.
            if (size) bar.thickness = std::min(bar.thickness, across ? size->width : size->height);
        }
        if (auto it = known_.find(clients[i]); it != known_.end())
            it->second.bars = std::move(bars[i]);
    }
}

// Stores the new list as it compares, so a second call without further changes returns false. Bars
// are gathered in listed_ order, so a mere restacking of two bar windows also counts as a change.
bool TaskList::barsChanged() {
    std::vector<DesktopBar> now;
    for (const Window w : listed_)
        if (auto it = known_.find(w); it != known_.end())
            now.insert(now.end(), it->second.bars.begin(), it->second.bars.end());
    if (now == bars_) return false;
    bars_ = std::move(now);
    return true;
}

std::vector<DesktopBar> TaskList::bars() {
    if (!connection_.alive()) return {};
    if (!barsWatched_) {
        if (!following()) follow();
        // Set after follow(), which would otherwise read the struts of new clients just before
        // they are all read below.
        barsWatched_ = true;
        std::vector<Window> all;
        for (const auto& [w, client] : known_) all.push_back(w);
        readStruts(all);
        // Called to fill bars_; the result is not needed, as the caller gets the list itself.
        barsChanged();
    }
    return bars_;
}

void TaskList::onProperty(const XPropertyEvent& p, std::vector<Event>& out) {
    if (!following()) return;
    const Atoms& atoms = connection_.atoms();
    // Following may have started for the bars alone; then the caches are kept up but no window
    // events are sent.
    auto tell = [&](Window w, ForeignChange change) {
        if (!watching_) return;
        Event e;
        e.kind = EventKind::OtherWindow;
        e.foreign = w;
        e.change = change;
        out.push_back(std::move(e));
    };
    auto barsMayHaveChanged = [&] {
        if (barsWatched_ && barsChanged())
            out.push_back(Event{.kind = EventKind::DesktopBarsChanged});
    };
    if (p.window == connection_.root()) {
        if (p.atom == atoms.netClientList || p.atom == atoms.netClientListStacking) {
            // A pure restacking also comes here: both lists are then empty, and only listed_ takes
            // the new order.
            auto [added, dropped] = follow();
            for (Window w : added) tell(w, ForeignChange::Created);
            for (Window w : dropped) tell(w, ForeignChange::Destroyed);
            barsMayHaveChanged();
        } else if (p.atom == atoms.netActiveWindow) {
            Property active(connection_.display(), connection_.root(), atoms.netActiveWindow,
                            XA_WINDOW, 1, Whose::Ours);
            std::vector<long> v = active.longs();
            auto w = v.empty() ? None : static_cast<Window>(v[0]);
            // Our own windows are left out of known_, so their activation is not reported here.
            if (known_.count(w)) tell(w, ForeignChange::Activated);
        }
        return;
    }
    auto it = known_.find(p.window);
    if (it == known_.end()) return;
    if (p.atom == atoms.wmState || p.atom == atoms.netWmState || p.atom == atoms.netWmName ||
        p.atom == XA_WM_NAME) {
        // Dropped before the event goes out, so a describe() in answer to it reads the new values.
        it->second.described.reset();
        tell(p.window, ForeignChange::Changed);
    } else if (p.atom == XA_WM_CLASS || p.atom == atoms.netWmPid) {
        // Class and process id only invalidate the cache; no event tells of them.
        it->second.described.reset();
    } else if (barsWatched_ && (p.atom == atoms.netWmStrutPartial || p.atom == atoms.netWmStrut)) {
        // Only this client's struts are read again; the comparison that follows still covers the
        // bars of all listed clients.
        readStruts({p.window});
        barsMayHaveChanged();
    }
}

}  // namespace win16::x11
