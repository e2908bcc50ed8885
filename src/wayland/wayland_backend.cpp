// Events reach the platform through one queue, which the compositor's events fill as they
// are dispatched; waitEvent sleeps in poll() on the connection, the platform's signal
// descriptor, a dropped list still coming and, while a key is held, the repeat timer, so an
// idle dock never wakes.
#include "wayland_backend.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <unordered_map>

#include "backend_defaults.h"
#include "monotonic_clock.h"
#include "wayland_data.h"
#include "wayland_display.h"
#include "wayland_foreign.h"
#include "wayland_input.h"
#include "wayland_surface.h"

namespace win16 {

namespace {

// Looks without waiting, as the timeout is 0. A negative descriptor counts as having nothing to
// read.
bool readable(int fd) {
    if (fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

class WaylandBackend : public BackendDefaults {
  public:
    WaylandBackend(std::unique_ptr<wayland::Display> display, int scale);
    ~WaylandBackend() override;

    std::string name() const override { return "wayland"; }
    std::string displayId() const override { return displayId_; }
    Size screenSize() const override;
    std::vector<Monitor> monitors() const override;
    // What the outputs ask for, as the platform's default scale reads it.
    std::optional<double> desktopDpi() const override { return 96.0 * scale_; }
    Clock& clock() override { return clock_; }

    void createSurface(SurfaceId id, const SurfaceDescription& request) override;
    void destroySurface(SurfaceId id) override;
    void showSurface(SurfaceId id, bool visible) override;
    void moveSurface(SurfaceId id, const Rect& frame) override;
    void setTopmost(SurfaceId id, bool topmost) override;
    void setDesktopBar(SurfaceId id, const std::optional<DesktopBar>& bar) override;
    // The compositor stacks its windows; the platform's order has no say on Wayland.
    void restack(const std::vector<SurfaceId>&) override {}
    void present(SurfaceId id, const Bitmap& framebuffer, const Rect& dirty) override;
    bool beginMove(SurfaceId id, Point at) override;
    void answerDrop(bool taken) override { data_->answerDrop(taken); }

    // A held button already sends every pointer event to the surface it was pressed on.
    void grabPointer(SurfaceId) override {}
    void ungrabPointer() override {}
    void setCursor(const IconImage* cursor) override { input_->setCursor(cursor); }
    void setCursorVisible(bool visible) override { input_->setCursorVisible(visible); }
    void beep() override {}
    void setClipboardText(std::string utf8) override {
        // Wayland ties a change of the selection to an input event, so the latest serial goes
        // along with the text.
        data_->setClipboardText(std::move(utf8), input_->lastSerial());
    }
    std::optional<std::string> clipboardText(const std::function<bool()>& giveUp) override {
        return data_->clipboardText(giveUp);
    }

    std::optional<Event> waitEvent(std::optional<Millis> deadline, int signalFd) override;

    // Other programs' windows are found and shown where the compositor lists them; it never
    // tells where they lie, and there are no global hot keys.
    Capabilities capabilities() const override {
        return {.otherWindows = foreign_->offered(),
                .placeOtherWindows = false,
                .globalHotKeys = false};
    }
    OtherPrograms& otherPrograms() override { return *foreign_; }
    std::optional<std::string> activationToken() override;

  private:
    wayland::Surface* surface(SurfaceId id);
    wayland::Surface* surfaceOf(wl_surface* s);
    // Callbacks only queue their events here; waitEvent hands them out one at a time, in order of
    // arrival.
    void push(Event event) { pending_.push_back(std::move(event)); }
    bool dispatch(std::optional<Millis> deadline, int signalFd, bool& signalled);

    // Declared first and so destroyed last: the members below are built on this connection.
    std::unique_ptr<wayland::Display> display_;
    int scale_;
    MonotonicClock clock_;
    std::string displayId_;
    std::unique_ptr<wayland::Input> input_;
    std::unique_ptr<wayland::DataDevice> data_;
    std::unique_ptr<wayland::ForeignToplevels> foreign_;
    std::unordered_map<SurfaceId, std::unique_ptr<wayland::Surface>> surfaces_;
    wayland::SurfaceEvents surfaceEvents_;
    std::deque<Event> pending_;
    // True while a DisplayChanged event waits in pending_, so that a burst of output changes
    // yields a single event.
    bool displayChangeQueued_ = false;
    // Set once the connection is lost. From then on waitEvent no longer touches the connection.
    bool terminateSent_ = false;
};

// Builds the input, data and foreign-window helpers around the connection, with callbacks that all
// end in push(). The callbacks capture this, so the backend must stay at one address for its whole
// life.
WaylandBackend::WaylandBackend(std::unique_ptr<wayland::Display> display, int scale)
    : display_(std::move(display)), scale_(scale) {
    const std::string& socket = display_->socketName();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An absolute socket path stands as it is; a bare name is put under the runtime directory. For
    // example, wayland-0 with /run/user/1000 gives wayland:/run/user/1000/wayland-0. Without that
    // variable the bare name is used.
    displayId_ =
        "wayland:" +
        (socket.rfind('/', 0) == 0 || !runtime ? socket : std::string(runtime) + "/" + socket);
    input_ = std::make_unique<wayland::Input>(
        *display_, scale_, [this](wl_surface* s) { return surfaceOf(s); },
        [this](Event e) { push(std::move(e)); }, clock_);
    data_ = std::make_unique<wayland::DataDevice>(
        *display_, scale_, [this](wl_surface* s) { return surfaceOf(s); },
        [this](Event e) { push(std::move(e)); }, clock_);
    // The last callback lets this helper wait for the compositor from within a call. It passes no
    // signal descriptor, so a signal does not end that wait and stays readable for the next
    // waitEvent. Input that arrives meanwhile is queued in pending_.
    foreign_ = std::make_unique<wayland::ForeignToplevels>(
        *display_, clock_, [this](Event e) { push(std::move(e)); },
        [this](Millis until) {
            bool signalled = false;
            return dispatch(until, -1, signalled);
        });
    // A compositor without a seat has no input to give.
    if (display_->seat) {
        input_->bindSeat(display_->seat);
        data_->bindSeat(display_->seat);
    }
    display_->onOutputsChanged = [this] {
        if (displayChangeQueued_) return;
        displayChangeQueued_ = true;
        push({.kind = EventKind::DisplayChanged, .time = clock_.now()});
    };
    surfaceEvents_.configured = [this](SurfaceId id, const Rect& frame) {
        push({.kind = EventKind::Configured, .surface = id, .rect = frame, .time = clock_.now()});
    };
    surfaceEvents_.closeRequested = [this](SurfaceId id) {
        push({.kind = EventKind::CloseRequest, .surface = id, .time = clock_.now()});
    };
    // A popup the compositor dismissed is reported as lost capture, not as a request to close.
    surfaceEvents_.popupDismissed = [this](SurfaceId id) {
        push({.kind = EventKind::CaptureLost, .surface = id, .time = clock_.now()});
    };
    surfaceEvents_.exposed = [this](SurfaceId id, const Rect& r) {
        push({.kind = EventKind::Expose, .surface = id, .rect = r, .time = clock_.now()});
    };
    // Comes after the callbacks are set and the seat is bound, since the round trip dispatches
    // events that may already call them.
    wl_display_roundtrip(display_->display());  // the seat's capabilities
}

// Takes the parts down by hand while the connection is still open. The surface map is empty but
// still alive when data_ and input_ go, so a lookup through surfaceOf at that point would find
// nothing instead of a destroyed surface.
WaylandBackend::~WaylandBackend() {
    surfaces_.clear();
    foreign_.reset();
    data_.reset();
    input_.reset();
}

// Gives the monitors in the platform's pixels, which are the compositor's logical units times
// scale_. A logical 1920 by 1080 output at scale 2 becomes 3840 by 2160.
std::vector<Monitor> WaylandBackend::monitors() const {
    std::vector<Monitor> list;
    for (const auto& o : display_->outputs()) {
        // An output whose description has not arrived yet, or that has no area, is left out.
        if (!o->announced || o->logical.empty()) continue;
        const Rect& r = o->logical;
        list.push_back({o->name,
                        {r.left * scale_, r.top * scale_, r.right * scale_, r.bottom * scale_},
                        false});
    }
    // The list is never empty, so callers can count on a first monitor. At scale 2 this stand-by
    // one is 1280 by 960.
    if (list.empty()) list.push_back({"", Rect::fromSize(0, 0, 640 * scale_, 480 * scale_), false});
    return list;
}

Size WaylandBackend::screenSize() const {
    Rect all;
    for (const Monitor& m : monitors()) all = all.unite(m.rect);
    // The right and bottom edges of the union, measured from the origin, not its width and height.
    // Monitors spanning 0 to 1920 and 1920 to 3200 give a width of 3200.
    return {all.right, all.bottom};
}

// Null for an id that is not in the map. The callers check for it, so a request for a surface
// already destroyed does nothing.
wayland::Surface* WaylandBackend::surface(SurfaceId id) {
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? nullptr : it->second.get();
}

// Maps the compositor's object back to ours by a linear search. Null means the object belongs to
// none of the surfaces in the map.
wayland::Surface* WaylandBackend::surfaceOf(wl_surface* s) {
    for (auto& [id, surface] : surfaces_)
        if (surface->surface() == s) return surface.get();
    return nullptr;
}

void WaylandBackend::createSurface(SurfaceId id, const SurfaceDescription& request) {
    // An id already in the map has its surface replaced; the new one is built before the old one
    // is destroyed.
    surfaces_[id] =
        std::make_unique<wayland::Surface>(*display_, id, request, scale_, surfaceEvents_);
}

void WaylandBackend::destroySurface(SurfaceId id) {
    // The input side lets go of the id while the surface still exists; only then is the surface
    // erased.
    input_->forget(id);
    surfaces_.erase(id);
    // Requests sit in the client's buffer until flushed. Without this the window could stay on
    // screen until the next flush.
    wl_display_flush(display_->display());
}

void WaylandBackend::showSurface(SurfaceId id, bool visible) {
    wayland::Surface* s = surface(id);
    if (!s) return;
    if (!visible) {
        s->hide();
    } else {
        // A popup hangs from its owner; one without hangs from the window the pointer is in.
        wayland::Surface* parent = surface(s->wanted().owner);
        // This may be null as well, when the pointer is in none of our surfaces, and show() is
        // then given no parent.
        if (!parent) parent = surface(input_->pointerSurface());
        s->show(parent, input_->lastPressSerial());
    }
    wl_display_flush(display_->display());
}

void WaylandBackend::moveSurface(SurfaceId id, const Rect& frame) {
    // Nothing is flushed here: requests still buffered go out with the next flush, at the latest
    // when dispatch() runs.
    if (wayland::Surface* s = surface(id)) s->move(frame);
}

void WaylandBackend::setTopmost(SurfaceId id, bool topmost) {
    if (wayland::Surface* s = surface(id)) s->setTopmost(topmost);
}

void WaylandBackend::setDesktopBar(SurfaceId id, const std::optional<DesktopBar>& bar) {
    if (wayland::Surface* s = surface(id)) s->setBar(bar);
}

void WaylandBackend::present(SurfaceId id, const Bitmap& framebuffer, const Rect& dirty) {
    if (wayland::Surface* s = surface(id)) s->present(framebuffer, dirty);
    // Sends the frame now, even if the program works on for a while before it waits for events
    // again.
    wl_display_flush(display_->display());
}

// Hands the drag over to the compositor, which follows the pointer itself, so the point is not
// needed. It wants the serial of the press that began the drag. False means no drag was started,
// because the surface is unknown or not a toplevel, or there is no seat.
bool WaylandBackend::beginMove(SurfaceId id, Point) {
    wayland::Surface* s = surface(id);
    if (!s || !s->toplevel() || !display_->seat) return false;
    xdg_toplevel_move(s->toplevel(), display_->seat, input_->lastPressSerial());
    wl_display_flush(display_->display());
    return true;
}

// The compositor's token for the latest press on one of our surfaces, waited for: a launch
// follows the click at once.
std::optional<std::string> WaylandBackend::activationToken() {
    if (!display_->activation) return std::nullopt;
    struct Answer {
        std::optional<std::string> token;
        bool done = false;
    } answer;
    static const xdg_activation_token_v1_listener listener = {
        [](void* data, xdg_activation_token_v1*, const char* token) {
            auto* a = static_cast<Answer*>(data);
            a->token = token;
            a->done = true;
        },
    };
    xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(display_->activation);
    xdg_activation_token_v1_add_listener(request, &listener, &answer);
    // A serial of 0 is taken as no press so far, and the request then goes out without one.
    if (display_->seat && input_->lastPressSerial())
        xdg_activation_token_v1_set_serial(request, input_->lastPressSerial(), display_->seat);
    if (wayland::Surface* s = surface(input_->pointerSurface()))
        xdg_activation_token_v1_set_surface(request, s->surface());
    // The serial and surface have to be set before the commit, which is what asks for the token.
    xdg_activation_token_v1_commit(request);
    // The answer comes before the reply to a round trip sent after the request.
    for (int trips = 0; !answer.done && trips < 3; ++trips)
        if (wl_display_roundtrip(display_->display()) < 0) break;
    // The listener writes into answer, which lives on this stack frame, so the request must be
    // gone before the function returns. If no answer came, the token is still empty and the caller
    // gets nullopt.
    xdg_activation_token_v1_destroy(request);
    return answer.token;
}

// Reads and dispatches what the compositor sent, sleeping until something comes, the
// deadline passes or a signal arrives. False when the connection is lost.
bool WaylandBackend::dispatch(std::optional<Millis> deadline, int signalFd, bool& signalled) {
    wl_display* d = display_->display();
    // Preparing to read fails while events are still queued, so those are dispatched first. Once
    // it succeeds, each path below must either read or cancel, or the prepared read would be left
    // open.
    while (wl_display_prepare_read(d) != 0)
        if (wl_display_dispatch_pending(d) < 0) return false;
    // EAGAIN means only that the socket is full; the rest stays buffered for a later flush.
    if (wl_display_flush(d) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(d);
        return false;
    }
    // With no deadline, key repeat or drop to wait for, -1 lets poll sleep without limit.
    int timeout = -1;
    std::optional<Millis> wake = deadline;
    // The earliest of the three times wins. With the clock at 400, a deadline of 500 and a repeat
    // due at 430, the timeout is 30.
    if (auto repeat = input_->nextRepeat(); repeat && (!wake || *repeat < *wake)) wake = repeat;
    if (auto drop = data_->dropDeadline(); drop && (!wake || *drop < *wake)) wake = drop;
    // A time already past gives 0, so poll only looks and returns. The upper bound keeps the value
    // within an int.
    if (wake) timeout = static_cast<int>(std::clamp<Millis>(*wake - clock_.now(), 0, 1 << 30));
    std::array<pollfd, 3> fds{};
    fds[0] = {display_->fd(), POLLIN, 0};
    fds[1] = {signalFd, POLLIN, 0};
    fds[2] = {data_->dropFd(), POLLIN, 0};  // -1, which poll passes over, when none comes
    int ready = poll(fds.data(), fds.size(), timeout);
    if (ready > 0 && (fds[0].revents & POLLIN)) {
        if (wl_display_read_events(d) < 0) return false;
    } else {
        wl_display_cancel_read(d);
        // Checked only when there is nothing to read, so that data sent before a hang-up is still
        // read.
        if (ready > 0 && (fds[0].revents & (POLLERR | POLLHUP))) return false;
    }
    signalled = ready > 0 && (fds[1].revents & POLLIN);
    // Reading only moves events into the queue; this call runs the listeners, which fill pending_.
    if (wl_display_dispatch_pending(d) < 0) return false;
    // This and continueDrop run on every pass that gets here, whatever ended the sleep, so
    // compositor traffic does not hold them up.
    input_->repeatDue(clock_.now());
    data_->continueDrop();
    return true;
}

// A pending signal goes ahead of queued input; the platform drains the descriptor.
std::optional<Event> WaylandBackend::waitEvent(std::optional<Millis> deadline, int signalFd) {
    if (readable(signalFd)) return Event{.kind = EventKind::Signal, .time = clock_.now()};
    // A wake-up need not produce an event: the compositor may send something the platform never
    // hears of. The loop then sleeps again until an event, a signal or the deadline comes.
    for (;;) {
        if (!pending_.empty()) {
            Event event = std::move(pending_.front());
            pending_.pop_front();
            // Cleared on delivery, so an output change from here on queues a new event.
            if (event.kind == EventKind::DisplayChanged) displayChangeQueued_ = false;
            return event;
        }
        // After a lost connection Terminate is delivered once; later calls return at once with
        // nothing.
        if (terminateSent_) return std::nullopt;
        bool signalled = false;
        if (!dispatch(deadline, signalFd, signalled)) {
            terminateSent_ = true;
            pending_.clear();  // nothing from a lost compositor is worth delivering now
            return Event{.kind = EventKind::Terminate, .time = clock_.now()};
        }
        if (signalled) return Event{.kind = EventKind::Signal, .time = clock_.now()};
        // Tested after dispatch, so a deadline already past still gets one look at the connection,
        // and an event found there goes ahead of the timeout.
        if (pending_.empty() && deadline && clock_.now() >= *deadline) return std::nullopt;
    }
}

}  // namespace

// Returns null on failure, with the text in error and the kind in failure, so that the caller can
// tell a missing compositor from one without layer shell.
std::unique_ptr<Backend> createWaylandBackend(const WaylandOptions& options, std::string& error,
                                              WaylandFailure& failure) {
    failure = WaylandFailure::None;
    std::unique_ptr<wayland::Display> display = wayland::Display::connect(error);
    if (!display) {
        failure = WaylandFailure::NoCompositor;
        return nullptr;
    }
    // Returning here also closes the connection, as display is its sole owner.
    if (!display->layerShell) {
        error = "the Wayland compositor offers no layer shell (zwlr_layer_shell_v1)";
        failure = WaylandFailure::NoLayerShell;
        return nullptr;
    }
    int scale = options.scale;
    // Zero or less means the scale is taken from the outputs, and the largest wins: outputs at 1
    // and 2 give 2.
    if (scale <= 0) {
        scale = 1;
        for (const auto& o : display->outputs()) scale = std::max(scale, o->scale);
    }
    // The limits hold for a requested scale too, so 6 becomes 4.
    return std::make_unique<WaylandBackend>(std::move(display), std::clamp(scale, 1, 4));
}

}  // namespace win16
