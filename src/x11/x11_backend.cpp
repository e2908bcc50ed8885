// Events reach the platform through one queue: X events are read only when the queue is
// empty, and each one is handed to the handler its type selects in a table. A handler may add
// nothing (an event the platform does not need), one event or, for a failed pointer grab
// or a lost connection, an event of the backend's own. waitEvent sleeps in poll() on the X
// connection and the platform's signal descriptor, so a signal ends the wait at once.
#include "x11_backend.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <unordered_map>

#include "backend_defaults.h"
#include "monotonic_clock.h"
#include "win16_codes.h"
#include "x11_clipboard.h"
#include "x11_connection.h"
#include "x11_cursors.h"
#include "x11_dnd.h"
#include "x11_foreign.h"
#include "x11_hot_keys.h"
#include "x11_image.h"
#include "x11_input.h"
#include "x11_monitors.h"
#include "x11_surface.h"
#include "x11_xlib.h"

namespace win16 {

namespace {

class X11Backend : public BackendDefaults {
  public:
    // `publishPresents`: every present also writes the running counts of presents and of
    // pixels sent onto the surface's window (_WIN16_PRESENTED, CARDINAL[2]), so a test outside
    // the process can measure what a step sends. Off in normal use: it is a request per present.
    X11Backend(std::unique_ptr<x11::Connection> connection, bool publishPresents);

    std::string name() const override { return "x11"; }
    std::string displayId() const override { return displayId_; }
    Size screenSize() const override { return screenSize_; }
    std::vector<Monitor> monitors() const override { return monitors_.list(); }
    std::optional<double> desktopDpi() const override { return dpi_; }
    Capabilities capabilities() const override {
        return {.otherWindows = true, .placeOtherWindows = true, .globalHotKeys = true};
    }
    Clock& clock() override { return clock_; }

    void createSurface(SurfaceId id, const SurfaceDescription& request) override;
    void destroySurface(SurfaceId id) override;
    void showSurface(SurfaceId id, bool visible) override;
    void moveSurface(SurfaceId id, const Rect& frame) override;
    void setTopmost(SurfaceId id, bool topmost) override;
    void setDesktopBar(SurfaceId id, const std::optional<DesktopBar>& bar) override;
    std::vector<DesktopBar> otherDesktopBars() override { return foreign_.desktopBars(); }
    void restack(const std::vector<SurfaceId>& topToBottom) override;
    void present(SurfaceId id, const Bitmap& framebuffer, const Rect& dirty) override;

    void grabPointer(SurfaceId id) override;
    void ungrabPointer() override;
    void setCursor(const IconImage* cursor) override;
    void setCursorVisible(bool visible) override;
    void beep() override;
    void answerDrop(bool taken) override { drops_.answer(taken); }
    void setClipboardText(std::string utf8) override { clipboard_.own(std::move(utf8)); }
    std::optional<std::string> clipboardText(const std::function<bool()>& giveUp) override {
        return clipboard_.read(clock_, giveUp);
    }
    bool grabHotKey(unsigned modifiers, unsigned key) override {
        return hotKeys_.grab(modifiers, key);
    }
    std::optional<bool> grabHotKeyLater(unsigned modifiers, unsigned key) override {
        return hotKeys_.grabLater(modifiers, key);
    }
    std::vector<HotKeyCombination> settleHotKeys() override { return hotKeys_.settle(); }
    void releaseHotKey(unsigned modifiers, unsigned key) override {
        hotKeys_.release(modifiers, key);
    }

    std::optional<Event> waitEvent(std::optional<Millis> deadline, int signalFd) override;

    OtherPrograms& otherPrograms() override { return foreign_; }

  private:
    using Handler = void (X11Backend::*)(XEvent&);
    static const std::array<Handler, LASTEvent>& handlers();

    x11::Surface* surface(SurfaceId id);
    SurfaceId idOf(Window window) const;
    bool eventWaiting();
    void readEvents();
    void dispatchNext();
    void dispatchWaiting();
    void onDisplayChanged();
    enum class Wake { Ready, Signal, Timeout };
    Wake sleep(std::optional<Millis> deadline, int signalFd);
    Cursor currentCursor();
    void applyCursor();
    void push(Event event);
    Event pointerEvent(EventKind kind, SurfaceId id, int rootX, int rootY, Time time);

    void onButton(XEvent& e);
    void onMotion(XEvent& e);
    void onKey(XEvent& e);
    void onCrossing(XEvent& e);
    void onExpose(XEvent& e);
    void onConfigure(XEvent& e);
    void onMap(XEvent& e);
    void onUnmap(XEvent& e);
    void onReparent(XEvent& e);
    void onProperty(XEvent& e);
    void onWindowManagerChanged();
    void scheduleMapRetry();
    bool retryMaps();
    void onClientMessage(XEvent& e);
    void onSelectionNotify(XEvent& e);
    void answerPing(XEvent& e);
    void onSelectionRequest(XEvent& e) {
        if (!clipboard_.onSelectionRequest(e.xselectionrequest))
            foreign_.onSelectionRequest(e.xselectionrequest);
    }
    void onOwnWindowsChanged();
    void onSelectionClear(XEvent& e) { clipboard_.onSelectionClear(e.xselectionclear); }

    std::unique_ptr<x11::Connection> connection_;
    bool publishPresents_;
    long presents_ = 0;
    long pixelsPresented_ = 0;
    Display* display_;
    MonotonicClock clock_;
    ServerTime serverTime_;
    Time userTime_ = CurrentTime;  // of the latest button or key press on our windows, or hot key
    x11::ImageWriter writer_;
    x11::CursorCache cursors_;
    x11::DropTarget drops_;
    x11::ForeignClients foreign_;
    x11::Clipboard clipboard_;
    x11::HotKeys hotKeys_;
    x11::Monitors monitors_;
    std::optional<double> dpi_;
    std::string displayId_;
    Size screenSize_;
    std::unordered_map<SurfaceId, std::unique_ptr<x11::Surface>> surfaces_;
    std::unordered_map<Window, SurfaceId> ids_;
    std::deque<Event> pending_;
    bool terminateSent_ = false;
    SurfaceId grabbed_ = 0;
    unsigned long grabSerial_ = 0;
    Cursor chosenCursor_ = None;  // None: the arrow
    // What the surfaces show; new ones start with it. None (the parent's) until a cursor is
    // chosen or the loop first waits: the arrow loads the cursor theme, which is no part of
    // the way to the first paint.
    Cursor appliedCursor_ = None;
    bool repeatsDetected_ = false;
    bool cursorVisible_ = true;
    SurfaceId top_ = 0;
    struct MapRetry {
        Millis due;
        Millis gap;
    };
    std::optional<MapRetry> mapRetry_;
};

X11Backend::X11Backend(std::unique_ptr<x11::Connection> connection, bool publishPresents)
    : connection_(std::move(connection)),
      publishPresents_(publishPresents),
      display_(connection_->display()),
      writer_(display_, connection_->visual()),
      cursors_(*connection_),
      drops_(*connection_),
      foreign_(
          *connection_, clock_, [this](Window w) { return ids_.count(w) > 0; },
          [this] { dispatchWaiting(); }, userTime_),
      clipboard_(*connection_),
      hotKeys_(*connection_),
      monitors_(*connection_),
      dpi_(x11::xftDpi(display_)) {
    displayId_ = x11::canonicalDisplayName(connection_->name());
    if (displayId_.empty()) displayId_ = connection_->name();
    int screen = connection_->screen();
    screenSize_ = {DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
    // A window manager announces itself on the root: _NET_SUPPORTING_WM_CHECK, and MANAGER
    // for its WM_Sn selection.
    connection_->watchRoot(PropertyChangeMask | StructureNotifyMask);
}

const std::array<X11Backend::Handler, LASTEvent>& X11Backend::handlers() {
    static const std::array<Handler, LASTEvent> table = [] {
        std::array<Handler, LASTEvent> t{};
        t[ButtonPress] = &X11Backend::onButton;
        t[ButtonRelease] = &X11Backend::onButton;
        t[MotionNotify] = &X11Backend::onMotion;
        t[KeyPress] = &X11Backend::onKey;
        t[KeyRelease] = &X11Backend::onKey;
        t[EnterNotify] = &X11Backend::onCrossing;
        t[LeaveNotify] = &X11Backend::onCrossing;
        t[x11::kExposeEvent] = &X11Backend::onExpose;
        t[ConfigureNotify] = &X11Backend::onConfigure;
        t[MapNotify] = &X11Backend::onMap;
        t[UnmapNotify] = &X11Backend::onUnmap;
        t[ReparentNotify] = &X11Backend::onReparent;
        t[PropertyNotify] = &X11Backend::onProperty;
        t[ClientMessage] = &X11Backend::onClientMessage;
        t[SelectionNotify] = &X11Backend::onSelectionNotify;
        t[SelectionRequest] = &X11Backend::onSelectionRequest;
        t[SelectionClear] = &X11Backend::onSelectionClear;
        return t;
    }();
    return table;
}

x11::Surface* X11Backend::surface(SurfaceId id) {
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? nullptr : it->second.get();
}

SurfaceId X11Backend::idOf(Window window) const {
    auto it = ids_.find(window);
    return it == ids_.end() ? 0 : it->second;
}

void X11Backend::push(Event event) {
    if (event.time == 0) event.time = clock_.now();
    pending_.push_back(std::move(event));
}

// --- Surfaces ------------------------------------------------------------------------------

void X11Backend::createSurface(SurfaceId id, const SurfaceDescription& request) {
    if (surfaces_.count(id)) destroySurface(id);
    Window owner = None;
    if (x11::Surface* o = surface(request.owner)) owner = o->window();
    auto created = std::make_unique<x11::Surface>(*connection_, request, owner, appliedCursor_);
    if (connection_->alive()) drops_.makeAware(created->window());
    ids_[created->window()] = id;
    surfaces_[id] = std::move(created);
    onOwnWindowsChanged();
}

void X11Backend::destroySurface(SurfaceId id) {
    auto it = surfaces_.find(id);
    if (it == surfaces_.end()) return;
    if (grabbed_ == id) grabbed_ = 0;  // the server ends a grab on a destroyed window itself
    if (top_ == id) top_ = 0;
    ids_.erase(it->second->window());
    surfaces_.erase(it);
    onOwnWindowsChanged();
}

void X11Backend::onOwnWindowsChanged() {
    std::vector<Window> windows;
    for (const auto& [window, id] : ids_) windows.push_back(window);
    foreign_.onOwnWindows(std::move(windows));
}

void X11Backend::showSurface(SurfaceId id, bool visible) {
    x11::Surface* s = surface(id);
    if (!s) return;
    s->show(visible, userTime_);
    if (s->awaitingMap()) scheduleMapRetry();
}

void X11Backend::moveSurface(SurfaceId id, const Rect& frame) {
    if (x11::Surface* s = surface(id)) s->move(frame);
}

void X11Backend::setTopmost(SurfaceId id, bool topmost) {
    if (x11::Surface* s = surface(id)) s->setTopmost(topmost);
}

void X11Backend::setDesktopBar(SurfaceId id, const std::optional<DesktopBar>& bar) {
    x11::Surface* s = surface(id);
    if (!s) return;
    s->setDesktopBar(bar);
    scheduleMapRetry();  // a bar that became a dock window, or stopped being one, is shown again
}

void X11Backend::restack(const std::vector<SurfaceId>& topToBottom) {
    if (!connection_->alive() || topToBottom.empty()) return;
    x11::Surface* above = surface(topToBottom.front());
    // A new top window was brought forward; the others only keep their order beneath it.
    if (above && topToBottom.front() != top_) XRaiseWindow(display_, above->window());
    top_ = topToBottom.front();
    for (std::size_t i = 1; i < topToBottom.size(); ++i) {
        x11::Surface* s = surface(topToBottom[i]);
        if (!s) continue;
        if (above) {
            XWindowChanges changes{};
            changes.sibling = above->window();
            changes.stack_mode = Below;
            XReconfigureWMWindow(display_, s->window(), connection_->screen(),
                                 CWSibling | CWStackMode, &changes);
        }
        above = s;
    }
}

void X11Backend::present(SurfaceId id, const Bitmap& framebuffer, const Rect& dirty) {
    x11::Surface* s = surface(id);
    if (!s) return;
    Rect sent = s->present(writer_, framebuffer, dirty);
    if (!publishPresents_ || !connection_->alive()) return;
    ++presents_;
    if (!sent.empty()) pixelsPresented_ += static_cast<long>(sent.width()) * sent.height();
    std::array<long, 2> counts{presents_, pixelsPresented_};
    XChangeProperty(display_, s->window(), XInternAtom(display_, "_WIN16_PRESENTED", False),
                    XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(counts.data()), 2);
}

// --- Pointer, cursor, bell -------------------------------------------------------------------

void X11Backend::grabPointer(SurfaceId id) {
    x11::Surface* s = surface(id);
    if (!connection_->alive()) return;
    grabSerial_ = NextRequest(display_);
    int status = s ? XGrabPointer(display_, s->window(), False,
                                  ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                  GrabModeAsync, GrabModeAsync, None, None, CurrentTime)
                   : GrabNotViewable;
    if (status == GrabSuccess && connection_->alive()) {
        grabbed_ = id;
        return;
    }
    grabbed_ = 0;
    push({.kind = EventKind::CaptureLost, .surface = id});
}

void X11Backend::ungrabPointer() {
    if (!connection_->alive() || grabbed_ == 0) return;
    grabbed_ = 0;
    XUngrabPointer(display_, CurrentTime);
    XFlush(display_);
}

Cursor X11Backend::currentCursor() {
    if (!cursorVisible_) return cursors_.invisible();
    return chosenCursor_ != None ? chosenCursor_ : cursors_.arrow();
}

// The platform sets the cursor on every pointer move; only a change reaches the server.
void X11Backend::applyCursor() {
    Cursor c = currentCursor();
    if (c == appliedCursor_) return;
    appliedCursor_ = c;
    for (auto& [id, s] : surfaces_) s->setCursor(c);
    if (connection_->alive()) XFlush(display_);
}

void X11Backend::setCursor(const IconImage* cursor) {
    // The image stays the caller's; the cache keeps a copy to know it again.
    chosenCursor_ = cursor ? cursors_.forImage(*cursor) : None;
    applyCursor();
}

void X11Backend::setCursorVisible(bool visible) {
    cursorVisible_ = visible;
    applyCursor();
}

void X11Backend::beep() {
    if (!connection_->alive()) return;
    XBell(display_, 0);
    XFlush(display_);
}

// --- Events ----------------------------------------------------------------------------------

Event X11Backend::pointerEvent(EventKind kind, SurfaceId id, int rootX, int rootY, Time time) {
    return {.kind = kind,
            .surface = id,
            .point = {rootX, rootY},
            .time = x11::toClock(serverTime_, time, clock_.now())};
}

void X11Backend::onButton(XEvent& e) {
    const XButtonEvent& b = e.xbutton;
    if (b.button != Button1 && b.button != Button3) return;  // wheel and middle: not ours
    if (b.type == ButtonPress && idOf(b.window)) userTime_ = b.time;
    Event event = pointerEvent(b.type == ButtonPress ? EventKind::ButtonDown : EventKind::ButtonUp,
                               idOf(b.window), b.x_root, b.y_root, b.time);
    event.button = static_cast<int>(b.button);
    event.modifiers =
        ((b.state & ShiftMask) ? MOD_SHIFT : 0u) | ((b.state & ControlMask) ? MOD_CONTROL : 0u);
    push(std::move(event));
}

void X11Backend::onMotion(XEvent& e) {
    // Only the latest position of a run of motion counts.
    while (XEventsQueued(display_, QueuedAlready) > 0) {
        XEvent next;
        XPeekEvent(display_, &next);
        if (next.type != MotionNotify || next.xmotion.window != e.xmotion.window) break;
        XNextEvent(display_, &e);
    }
    const XMotionEvent& m = e.xmotion;
    push(pointerEvent(EventKind::PointerMove, idOf(m.window), m.x_root, m.y_root, m.time));
}

void X11Backend::onKey(XEvent& e) {
    XKeyEvent& k = e.xkey;
    if (k.type == KeyPress) userTime_ = k.time;
    if (k.window == connection_->root()) {  // only our hot keys' grabs report there
        if (std::optional<Event> hot = hotKeys_.onKey(k)) push(std::move(*hot));
        return;
    }
    std::array<char, 32> bytes{};
    KeySym typed = NoSymbol;
    int length = XLookupString(&k, bytes.data(), static_cast<int>(bytes.size()), &typed, nullptr);
    unsigned key = x11::virtualKey(XLookupKeysym(&k, 0));
    Event event{.kind = k.type == KeyPress ? EventKind::KeyDown : EventKind::KeyUp,
                .surface = idOf(k.window),
                .key = key,
                .time = x11::toClock(serverTime_, k.time, clock_.now())};
    if (k.type == KeyPress)
        event.text = x11::keyText(
            typed, std::string(bytes.data(), static_cast<std::size_t>(std::max(length, 0))));
    if (event.key == 0 && event.text.empty()) return;
    push(std::move(event));
}

void X11Backend::onCrossing(XEvent& e) {
    const XCrossingEvent& c = e.xcrossing;
    // The pointer itself went elsewhere; a grab's start or end moves it nowhere.
    if (c.type == LeaveNotify && c.mode == NotifyNormal && c.detail != NotifyInferior) {
        if (SurfaceId id = idOf(c.window)) push({.kind = EventKind::PointerLeave, .surface = id});
        return;
    }
    // The server ended our grab (its window became unviewable); crossings caused by an
    // earlier grab of ours predate grabSerial_.
    if (c.mode != NotifyUngrab || grabbed_ == 0 || c.serial < grabSerial_) return;
    push({.kind = EventKind::CaptureLost, .surface = grabbed_});
    grabbed_ = 0;
}

void X11Backend::onExpose(XEvent& e) {
    const XExposeEvent& x = e.xexpose;
    SurfaceId id = idOf(x.window);
    if (id == 0) return;
    push({.kind = EventKind::Expose,
          .surface = id,
          .rect = Rect::fromSize(x.x, x.y, x.width, x.height)});
}

void X11Backend::onConfigure(XEvent& e) {
    const XConfigureEvent& c = e.xconfigure;
    SurfaceId id = idOf(c.window);
    x11::Surface* s = surface(id);
    if (!s) return;
    if (std::optional<Rect> at = s->onConfigured(c.width, c.height))
        push({.kind = EventKind::Configured, .surface = id, .rect = *at});
}

void X11Backend::onMap(XEvent& e) {
    const SurfaceId id = idOf(e.xmap.window);
    if (x11::Surface* s = surface(id)) {
        if (e.xmap.event != e.xmap.window) return;  // seen again through the root
        if (std::optional<Rect> at = s->onMapped())
            push({.kind = EventKind::Configured, .surface = id, .rect = *at});
        scheduleMapRetry();
    } else if (e.xmap.event == connection_->root()) {
        foreign_.onRootChildMapped(e.xmap.window);
    }
}

void X11Backend::onUnmap(XEvent& e) {
    SurfaceId id = idOf(e.xunmap.window);
    x11::Surface* s = surface(id);
    if (!s) return;
    s->onUnmapped();
    if (grabbed_ == id) {
        grabbed_ = 0;
        push({.kind = EventKind::CaptureLost, .surface = id});
    }
}

// Taken on by a window manager, or let go by one that ended.
void X11Backend::onReparent(XEvent& e) {
    const XReparentEvent& r = e.xreparent;
    if (r.event != r.window) return;  // the same reparent as the root's substructure sees it
    if (x11::Surface* s = surface(idOf(r.window))) {
        s->onReparented(r.parent == connection_->root());
        scheduleMapRetry();
    }
}

void X11Backend::onProperty(XEvent& e) {
    const XPropertyEvent& p = e.xproperty;
    if (x11::Surface* s = surface(idOf(p.window))) {
        s->onPropertyChanged(p.atom);
        return;
    }
    if (p.window == connection_->root() && p.atom == connection_->atoms().netSupportingWmCheck)
        onWindowManagerChanged();
    std::vector<Event> told;
    foreign_.onProperty(p, told);
    for (Event& event : told) push(std::move(event));
}

void X11Backend::onWindowManagerChanged() {
    for (auto& [id, s] : surfaces_) s->onWindowManagerChanged();
    scheduleMapRetry();
}

// A window manager that is still starting may hold a map request unread until its next event
// (openbox does), and nothing on the display tells when it could take one: a request still
// unanswered is made again a few times, further apart each time. Nothing waits once every
// surface that should be shown is mapped.
void X11Backend::scheduleMapRetry() {
    constexpr Millis kFirstGap = 250;
    bool waiting = std::any_of(surfaces_.begin(), surfaces_.end(),
                               [](const auto& entry) { return entry.second->awaitingMap(); });
    if (!waiting) {
        mapRetry_.reset();
    } else if (!mapRetry_) {
        mapRetry_ = MapRetry{clock_.now() + kFirstGap, kFirstGap};
    }
}

bool X11Backend::retryMaps() {
    constexpr Millis kLastGap = 8000;
    if (!mapRetry_ || clock_.now() < mapRetry_->due) return false;
    bool waiting = false;
    for (auto& [id, s] : surfaces_) {
        if (!s->awaitingMap()) continue;
        s->requestMap();
        waiting = true;
    }
    if (!waiting || mapRetry_->gap >= kLastGap) {
        mapRetry_.reset();
    } else {
        mapRetry_->gap *= 2;
        mapRetry_->due = clock_.now() + mapRetry_->gap;
    }
    return true;
}

void X11Backend::onClientMessage(XEvent& e) {
    XClientMessageEvent& m = e.xclient;
    if (drops_.onClientMessage(m, idOf(m.window))) {
        for (Event& made : drops_.takeEvents()) push(std::move(made));
        return;
    }
    const x11::Atoms& atoms = connection_->atoms();
    if (m.window == connection_->root() && m.message_type == atoms.manager) {
        if (static_cast<Atom>(m.data.l[1]) == atoms.wmSelection) onWindowManagerChanged();
        return;
    }
    if (m.message_type != atoms.wmProtocols || m.format != 32) return;
    auto protocol = static_cast<Atom>(m.data.l[0]);
    SurfaceId id = idOf(m.window);
    if (protocol == atoms.wmDeleteWindow && id != 0) {
        push({.kind = EventKind::CloseRequest, .surface = id});
    } else if (protocol == atoms.netWmPing && id != 0) {
        answerPing(e);
    }
}

// The answer is the same event sent back to the root with only its window changed. A ping
// whose window is the root is such an answer, ours or another client's, seen because we
// watch the root: answering it would start a ping-pong with ourselves.
void X11Backend::answerPing(XEvent& e) {
    e.xclient.window = connection_->root();
    XSendEvent(display_, connection_->root(), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(display_);
}

void X11Backend::onSelectionNotify(XEvent& e) {
    drops_.onSelectionNotify(e.xselection);
    for (Event& made : drops_.takeEvents()) push(std::move(made));
}

// Monitors that differ from the last ones, or a new screen size, are a change for the platform.
void X11Backend::onDisplayChanged() {
    screenSize_ = monitors_.screenSize();
    push({.kind = EventKind::DisplayChanged});
}

void X11Backend::dispatchNext() {
    XEvent e;
    XNextEvent(display_, &e);
    bool changed = false;
    if (monitors_.onEvent(e, changed)) {
        if (changed) onDisplayChanged();
        return;
    }
    if (e.type >= 0 && e.type < LASTEvent) {
        if (Handler h = handlers()[static_cast<std::size_t>(e.type)]) (this->*h)(e);
    }
}

// Events Xlib holds already come first; the display is read again only once they are all
// handled. XPending reads whatever the server has sent, so asking it for every event would let
// a client that floods us (XDND positions, say) pile its messages up in Xlib's queue faster
// than we handle them, and Xlib keeps the memory of its longest queue for good.
bool X11Backend::eventWaiting() {
    return XEventsQueued(display_, QueuedAlready) > 0 || XPending(display_) > 0;
}

void X11Backend::readEvents() {
    while (pending_.empty() && connection_->alive() && eventWaiting()) dispatchNext();
}

// Whatever the display has sent is handled, the events for the platform left in the queue.
void X11Backend::dispatchWaiting() {
    while (connection_->alive() && eventWaiting()) dispatchNext();
}

bool readable(int fd) {
    if (fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

// Only the socket wakes poll: events that a round trip since the last look (the first idle's,
// say) read into Xlib's or XCB's queue would wait there for the next one to arrive. A signal
// still goes first, or a server that keeps talking would keep it waiting.
X11Backend::Wake X11Backend::sleep(std::optional<Millis> deadline, int signalFd) {
    if (connection_->alive() && XPending(display_) > 0)
        return readable(signalFd) ? Wake::Signal : Wake::Ready;
    for (;;) {
        int timeout = -1;
        if (deadline) {
            Millis left = *deadline - clock_.now();
            if (left <= 0) return Wake::Timeout;
            timeout = static_cast<int>(std::min<Millis>(left, 1 << 30));
        }
        std::array<pollfd, 2> fds{};
        fds[0] = {connection_->alive() ? ConnectionNumber(display_) : -1, POLLIN, 0};
        fds[1] = {signalFd, POLLIN, 0};
        int ready = poll(fds.data(), fds.size(), timeout);
        if (ready < 0) continue;  // interrupted by a signal; its descriptor tells the rest
        if (fds[1].revents & POLLIN) return Wake::Signal;
        if (fds[1].revents) signalFd = -1;  // a broken descriptor would wake us forever
        if (fds[0].revents) return Wake::Ready;
    }
}

// A pending signal goes ahead of queued input; the platform drains the descriptor.
std::optional<Event> X11Backend::waitEvent(std::optional<Millis> deadline, int signalFd) {
    if (readable(signalFd)) return Event{.kind = EventKind::Signal, .time = clock_.now()};
    for (;;) {
        readEvents();
        if (!connection_->alive() && !terminateSent_) {
            terminateSent_ = true;
            pending_.clear();  // nothing from a dead display is worth delivering now
            return Event{.kind = EventKind::Terminate, .time = clock_.now()};
        }
        if (!pending_.empty()) {
            Event event = std::move(pending_.front());
            pending_.pop_front();
            // Taken as the platform takes the press, not as it is read: one read while a
            // launch waits for its window comes after that launch.
            if (event.kind == EventKind::ButtonDown && event.surface != 0) foreign_.onPressOnOwn();
            return event;
        }
        // Idle for the first time with a surface up, so past its first paint: the arrow's round
        // trips read no backlog of input into memory here.
        if (appliedCursor_ == None && !surfaces_.empty() && (!deadline || *deadline > clock_.now()))
            applyCursor();
        // Held keys repeat as presses only, the way the platform's keyboard messages expect.
        // Asking waits for the server's answer, so it waits for the first picture to be out;
        // keys go to windows that are shown.
        if (!repeatsDetected_ && !surfaces_.empty() && connection_->alive()) {
            repeatsDetected_ = true;
            XkbSetDetectableAutoRepeat(display_, True, nullptr);
        }
        // Those round trips may have read events into Xlib's queue, where poll() does not see
        // them: sleeping then would leave them until the server next sends something.
        if (connection_->alive() && XEventsQueued(display_, QueuedAlready) > 0) continue;
        std::optional<Millis> wake = deadline;
        if (mapRetry_ && (!wake || mapRetry_->due < *wake)) wake = mapRetry_->due;
        switch (sleep(wake, signalFd)) {
            case Wake::Timeout:
                if (retryMaps()) break;  // the backend's own deadline, not the caller's
                return std::nullopt;
            case Wake::Signal:
                return Event{.kind = EventKind::Signal, .time = clock_.now()};
            case Wake::Ready:
                break;
        }
    }
}

}  // namespace

std::unique_ptr<Backend> createX11Backend(const X11Options& options, std::string& error) {
    std::unique_ptr<x11::Connection> connection = x11::Connection::open(error);
    if (!connection) return nullptr;
    return std::make_unique<X11Backend>(std::move(connection), options.publishPresents);
}

}  // namespace win16
