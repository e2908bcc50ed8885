#include "x11_surface.h"

#include <unistd.h>

#include <algorithm>
#include <array>

#include "x11_connection.h"
#include "x11_image.h"

namespace win16::x11 {

namespace {

constexpr long kEventMask = ExposureMask | StructureNotifyMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | KeyPressMask | KeyReleaseMask |
                            EnterWindowMask | LeaveWindowMask;

// _NET_WM_STATE client message actions.
constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;
constexpr long kSourceApplication = 1;

unsigned dimension(int value) {
    return static_cast<unsigned>(std::max(value, 1));
}

}  // namespace

Surface::Surface(Connection& connection, const SurfaceSpec& request, Window owner, Cursor cursor)
    : connection_(connection),
      display_(connection.display()),
      frame_(request.frame),
      decorated_(request.decorated) {
    if (!connection_.alive()) return;
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.colormap = connection_.colormap();
    attributes.event_mask = kEventMask;
    attributes.cursor = cursor;
    attributes.override_redirect = request.role == SurfaceRole::Window ? False : True;
    attributes.save_under = attributes.override_redirect;
    window_ = XCreateWindow(display_, connection_.root(), frame_.left, frame_.top,
                            dimension(frame_.width()), dimension(frame_.height()), 0,
                            connection_.visual().depth, InputOutput, connection_.visual().visual,
                            CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask | CWCursor |
                                CWOverrideRedirect | CWSaveUnder,
                            &attributes);
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    setNames(request);
    setClientProcess();
    setInputHints();
    setSizeHints();
    setDecorations(request.decorated);
    setWindowType(request);
    setProtocols();
    if (request.transientFor && owner != None) XSetTransientForHint(display_, window_, owner);
}

Surface::~Surface() {
    if (gc_) XFreeGC(display_, gc_);  // client memory, freed even when the server is gone
    if (connection_.alive()) XDestroyWindow(display_, window_);
}

void Surface::setNames(const SurfaceSpec& request) {
    std::string className = request.className;
    XClassHint classHint{className.data(), className.data()};
    XSetClassHint(display_, window_, &classHint);

    std::string title = request.title;
    char* list[] = {title.data()};
    XTextProperty text{};
    if (Xutf8TextListToTextProperty(display_, list, 1, XStdICCTextStyle, &text) >= Success) {
        XSetWMName(display_, window_, &text);
        XSetWMIconName(display_, window_, &text);
        XFree(text.value);
    }
    const Atoms& atoms = connection_.atoms();
    XChangeProperty(display_, window_, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
}

// _NET_WM_PID means something only together with the machine the process runs on.
void Surface::setClientProcess() {
    std::array<char, 256> host{};
    if (gethostname(host.data(), host.size() - 1) == 0) {
        XTextProperty machine{};
        char* hostList[] = {host.data()};
        if (XStringListToTextProperty(hostList, 1, &machine)) {
            XSetWMClientMachine(display_, window_, &machine);
            XFree(machine.value);
        }
    }
    long pid = static_cast<long>(getpid());
    XChangeProperty(display_, window_, connection_.atoms().netWmPid, XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
}

void Surface::setInputHints() {
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(display_, window_, &hints);
}

void Surface::setSizeHints() {
    XSizeHints hints{};
    hints.flags = USPosition | PPosition | USSize | PSize | PMinSize | PMaxSize | PWinGravity;
    hints.x = frame_.left;
    hints.y = frame_.top;
    hints.width = hints.min_width = hints.max_width = static_cast<int>(dimension(frame_.width()));
    hints.height = hints.min_height = hints.max_height =
        static_cast<int>(dimension(frame_.height()));
    hints.win_gravity = NorthWestGravity;
    XSetWMNormalHints(display_, window_, &hints);
}

void Surface::setDecorations(bool decorated) {
    if (decorated) return;
    // flags, functions, decorations, input mode, status; flag 2: the decorations field counts.
    std::array<long, 5> motif{2, 0, 0, 0, 0};
    Atom atom = connection_.atoms().motifWmHints;
    XChangeProperty(display_, window_, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif.data()),
                    static_cast<int>(motif.size()));
}

void Surface::setWindowType(const SurfaceSpec& request) {
    const Atoms& atoms = connection_.atoms();
    Atom type = request.transientFor ? atoms.netWmWindowTypeDialog : atoms.netWmWindowTypeNormal;
    if (request.role == SurfaceRole::DropDown) type = atoms.netWmWindowTypeDropdownMenu;
    if (request.role == SurfaceRole::Tip) type = atoms.netWmWindowTypeTooltip;
    XChangeProperty(display_, window_, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
}

void Surface::setProtocols() {
    std::array<Atom, 2> protocols{connection_.atoms().wmDeleteWindow,
                                  connection_.atoms().netWmPing};
    XSetWMProtocols(display_, window_, protocols.data(), static_cast<int>(protocols.size()));
}

void Surface::show(bool visible) {
    if (!connection_.alive()) return;
    if (visible && state_ == MapState::Withdrawn) {
        writeStateProperty();
        placementChecked_ = false;
        state_ = MapState::Requested;
        XMapWindow(display_, window_);
    } else if (!visible && state_ != MapState::Withdrawn) {
        state_ = MapState::Withdrawn;
        XWithdrawWindow(display_, window_, connection_.screen());
    }
}

void Surface::move(const Rect& frame) {
    if (!connection_.alive()) return;
    frame_ = frame;
    setSizeHints();  // the old fixed size would keep the window manager from resizing
    XMoveResizeWindow(display_, window_, frame_.left, frame_.top, dimension(frame_.width()),
                      dimension(frame_.height()));
}

void Surface::setTopmost(bool topmost) {
    if (!connection_.alive()) return;
    topmost_ = topmost;
    if (state_ != MapState::Mapped) writeStateProperty();
    if (state_ != MapState::Withdrawn) requestState(topmost);
}

void Surface::writeStateProperty() {
    const Atoms& atoms = connection_.atoms();
    if (topmost_)
        XChangeProperty(display_, window_, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&atoms.netWmStateAbove), 1);
    else
        XDeleteProperty(display_, window_, atoms.netWmState);
}

void Surface::requestState(bool topmost) {
    const Atoms& atoms = connection_.atoms();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = atoms.netWmState;
    event.xclient.format = 32;
    event.xclient.data.l[0] = topmost ? kStateAdd : kStateRemove;
    event.xclient.data.l[1] = static_cast<long>(atoms.netWmStateAbove);
    event.xclient.data.l[3] = kSourceApplication;
    XSendEvent(display_, connection_.root(), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void Surface::setCursor(Cursor cursor) {
    if (connection_.alive()) XDefineCursor(display_, window_, cursor);
}

Rect Surface::present(const ImageWriter& writer, const Bitmap& framebuffer, const Rect& dirty) {
    if (!connection_.alive()) return {};
    Rect sent = dirty.intersect(Rect::fromSize(0, 0, frame_.width(), frame_.height()));
    writer.put(window_, gc_, framebuffer, sent);
    return sent;
}

std::optional<Rect> Surface::onMapped() {
    state_ = MapState::Mapped;
    if (topmost_) requestState(true);
    std::optional<Point> at = rootPosition();
    if (!placementChecked_ && !decorated_) {
        placementChecked_ = true;
        if (at && (at->x != frame_.left || at->y != frame_.top)) move(frame_);
    }
    // A ConfigureNotify from before the window manager placed its frame was measured against
    // a frame that has moved since, and no other notification need follow.
    return report(at, frame_.width(), frame_.height());
}

void Surface::onUnmapped() {
    if (state_ == MapState::Mapped) state_ = MapState::Requested;
}

std::optional<Rect> Surface::onConfigured(int width, int height) {
    return report(rootPosition(), width, height);
}

std::optional<Rect> Surface::report(std::optional<Point> at, int width, int height) {
    if (!at) return std::nullopt;
    Rect now = Rect::fromSize(at->x, at->y, width, height);
    if (reported_ == now) return std::nullopt;
    reported_ = now;
    return now;
}

std::optional<Point> Surface::rootPosition() const {
    if (!connection_.alive()) return std::nullopt;
    int x = 0;
    int y = 0;
    Window child = None;
    if (!XTranslateCoordinates(display_, window_, connection_.root(), 0, 0, &x, &y, &child))
        return std::nullopt;
    if (!connection_.alive()) return std::nullopt;
    return Point{x, y};
}

}  // namespace win16::x11
