#include "x11_surface.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "x11_connection.h"
#include "x11_image.h"
#include "x11_wm_messages.h"
// clang-format off
#include <X11/extensions/shape.h>
// clang-format on

namespace win16::x11 {

namespace {

// StructureNotifyMask brings the map, unmap, reparent and configure notifications that drive
// state_; PropertyChangeMask brings those for onPropertyChanged.
constexpr long kEventMask = ExposureMask | StructureNotifyMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | KeyPressMask | KeyReleaseMask |
                            EnterWindowMask | LeaveWindowMask | PropertyChangeMask;

// X refuses a window of zero width or height, so 0 and negative sizes become 1.
unsigned dimension(int value) {
    return static_cast<unsigned>(std::max(value, 1));
}

}  // namespace

Surface::Surface(Connection& connection, const SurfaceDescription& request, Window owner,
                 Cursor cursor)
    : connection_(connection),
      display_(connection.display()),
      frame_(request.frame),
      decorated_(request.decorated),
      tool_(request.tool),
      noActivate_(request.noActivate),
      topmost_(request.topmost),
      focusable_(request.role == SurfaceRole::Window && !request.noActivate) {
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
    setDesktop();
    setProtocols();
    passPointerThrough_ = request.role == SurfaceRole::Tip;  // once it is first shown
    if (request.transientFor && owner != None) XSetTransientForHint(display_, window_, owner);
}

Surface::~Surface() {
    // XFreeGC must come before the window goes only by habit of order; what matters is that gc_ is
    // null when construction stopped early.
    if (gc_) XFreeGC(display_, gc_);  // client memory, freed even when the server is gone
    if (connection_.alive()) XDestroyWindow(display_, window_);
}

// WM_CLASS names the application as desktops expect: the module in lower case as the
// instance, capitalized as the class ("pellamor", "Pellamor"). The platform's own window class
// goes beside it, for FindWindow from another copy.
void Surface::setNames(const SurfaceDescription& request) {
    std::string instance = request.className;
    std::string application = request.className;
    if (!request.module.empty()) {
        instance = request.module;
        for (char& c : instance) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        application = instance;
        application[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(instance[0])));
    }
    XClassHint classHint{instance.data(), application.data()};
    XSetClassHint(display_, window_, &classHint);
    const Atoms& atoms = connection_.atoms();
    XChangeProperty(display_, window_, atoms.windowClass, atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(request.className.data()),
                    static_cast<int>(request.className.size()));

    std::string title = request.title;
    if (std::all_of(title.begin(), title.end(), [](char c) { return c >= ' ' && c <= '~'; })) {
        // Printable ASCII is its own STRING, as Xlib's conversion gives it; asking Xlib would
        // load its locale tables, a sixth of the start-up's instructions.
        for (Atom name : {XA_WM_NAME, XA_WM_ICON_NAME})
            XChangeProperty(display_, window_, name, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(title.data()),
                            static_cast<int>(title.size()));
    } else {
        char* list[] = {title.data()};
        XTextProperty text{};
        if (Xutf8TextListToTextProperty(display_, list, 1, XStdICCTextStyle, &text) >= Success) {
            XSetWMName(display_, window_, &text);
            XSetWMIconName(display_, window_, &text);
            XFree(text.value);
        }
    }
    XChangeProperty(display_, window_, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
}

// _NET_WM_PID means something only together with the machine the process runs on.
void Surface::setClientProcess() {
    std::array<char, 256> host{};
    // One byte is held back because gethostname need not terminate a name it cuts short; the
    // zeroed array then ends it.
    if (gethostname(host.data(), host.size() - 1) == 0) {
        XTextProperty machine{};
        char* hostList[] = {host.data()};
        if (XStringListToTextProperty(hostList, 1, &machine)) {
            XSetWMClientMachine(display_, window_, &machine);
            XFree(machine.value);
        }
    }
    // Xlib reads each item of a 32-bit property as a long, so a pointer to the narrower pid_t
    // would make it read past the value.
    long pid = static_cast<long>(getpid());
    XChangeProperty(display_, window_, connection_.atoms().netWmPid, XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
}

void Surface::setInputHints() {
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    // A False input hint tells the window manager that this window does not want the keyboard
    // focus.
    hints.input = noActivate_ ? False : True;
    hints.initial_state = NormalState;
    XSetWMHints(display_, window_, &hints);
}

void Surface::setSizeHints() {
    XSizeHints hints{};
    hints.flags = USPosition | PPosition | USSize | PSize | PMinSize | PMaxSize | PWinGravity;
    hints.x = frame_.left;
    hints.y = frame_.top;
    // Minimum and maximum equal the wanted size, which makes it fixed: a 300 by 200 frame allows
    // only 300 by 200. The size goes through dimension as at creation, so hints and window agree
    // for an empty frame too.
    hints.width = hints.min_width = hints.max_width = static_cast<int>(dimension(frame_.width()));
    hints.height = hints.min_height = hints.max_height =
        static_cast<int>(dimension(frame_.height()));
    hints.win_gravity = NorthWestGravity;
    XSetWMNormalHints(display_, window_, &hints);
}

void Surface::setDecorations(bool decorated) {
    // A decorated window gets no such property, which leaves the frame to the window manager's own
    // default.
    if (decorated) return;
    // flags, functions, decorations, input mode, status; flag 2: the decorations field counts.
    std::array<long, 5> motif{2, 0, 0, 0, 0};
    Atom atom = connection_.atoms().motifWmHints;
    XChangeProperty(display_, window_, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif.data()),
                    static_cast<int>(motif.size()));
}

void Surface::setWindowType(const SurfaceDescription& request) {
    const Atoms& atoms = connection_.atoms();
    type_ = request.transientFor ? atoms.netWmWindowTypeDialog : atoms.netWmWindowTypeNormal;
    if (tool_) type_ = atoms.netWmWindowTypeUtility;
    if (request.role == SurfaceRole::DropDown) type_ = atoms.netWmWindowTypeDropdownMenu;
    if (request.role == SurfaceRole::Tip) type_ = atoms.netWmWindowTypeTooltip;
    writeType();
}

Atom Surface::wantedType() const {
    return strip_ || autoHide_ ? connection_.atoms().netWmWindowTypeDock : type_;
}

void Surface::writeType() {
    Atom type = wantedType();
    XChangeProperty(display_, window_, connection_.atoms().netWmWindowType, XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&type), 1);
}

void Surface::setDesktop() {
    // Other windows carry no desktop property, so the window manager chooses their workspace.
    if (!tool_) return;
    long everyDesktop = 0xFFFFFFFF;
    XChangeProperty(display_, window_, connection_.atoms().netWmDesktop, XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&everyDesktop), 1);
}

void Surface::setProtocols() {
    // With WM_DELETE_WINDOW a close arrives as a message instead of the client being cut off;
    // _NET_WM_PING lets the window manager test whether the program still answers.
    std::array<Atom, 2> protocols{connection_.atoms().wmDeleteWindow,
                                  connection_.atoms().netWmPing};
    XSetWMProtocols(display_, window_, protocols.data(), static_cast<int>(protocols.size()));
}

// An empty input shape (SHAPE 1.1): the server hands the pointer's events to the window
// beneath. Without the extension the tip takes them as any window does. Asking for the
// extension waits for the server, so a tip asks as it is first shown, not as the dock starts.
void Surface::passPointerThrough() {
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XShapeQueryExtension(display_, &event, &error) ||
        !XShapeQueryVersion(display_, &major, &minor) || (major == 1 && minor < 1))
        return;
    XShapeCombineRectangles(display_, window_, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
}

void Surface::show(bool visible, Time userTime) {
    if (!connection_.alive()) return;
    if (visible && state_ == MapState::Withdrawn) {
        if (focusable_ && userTime != CurrentTime) {
            long time = static_cast<long>(userTime);
            XChangeProperty(display_, window_, connection_.atoms().netWmUserTime, XA_CARDINAL, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&time), 1);
            activation_ = userTime;
        }
        if (passPointerThrough_) {
            passPointerThrough_ = false;
            passPointerThrough();
        }
        placementChecked_ = false;
        state_ = MapState::Requested;
        if (!awaitingRelease_) askToBeManaged();
    } else if (!visible && state_ != MapState::Withdrawn) {
        state_ = MapState::Withdrawn;
        activation_ = CurrentTime;
        XWithdrawWindow(display_, window_, connection_.screen());
    }
}

// The platform takes the window to be at `frame` from now on: where the window manager then
// puts it is reported, even at the place reported last (one that keeps it where it was).
void Surface::move(const Rect& frame) {
    if (!connection_.alive()) return;
    frame_ = frame;
    reported_.reset();
    setSizeHints();  // the old fixed size would keep the window manager from resizing
    XWindowChanges to{};
    to.x = frame_.left;
    to.y = frame_.top;
    to.width = static_cast<int>(dimension(frame_.width()));
    to.height = static_cast<int>(dimension(frame_.height()));
    // An auto-hide bar comes to the top of its layer as it moves: another bar there, a panel
    // on its edge that it hides across, would cover its line.
    to.stack_mode = Above;
    unsigned mask = CWX | CWY | CWWidth | CWHeight | (autoHide_ ? CWStackMode : 0u);
    XConfigureWindow(display_, window_, mask, &to);
}

void Surface::setTopmost(bool topmost) {
    if (!connection_.alive()) return;
    topmost_ = topmost;
    if (state_ != MapState::Mapped) writeStateProperty();
    if (state_ != MapState::Withdrawn) requestState(above());
}

std::vector<Atom> Surface::wantedStates() const {
    const Atoms& atoms = connection_.atoms();
    std::vector<Atom> states;
    if (above()) states.push_back(atoms.netWmStateAbove);
    if (tool_)
        states.insert(states.end(), {atoms.netWmStateSkipTaskbar, atoms.netWmStateSkipPager,
                                     atoms.netWmStateSticky});
    return states;
}

void Surface::writeStateProperty() {
    const Atoms& atoms = connection_.atoms();
    std::vector<Atom> states = wantedStates();
    // No wanted state means no property at all, which also clears an "above" left from before.
    if (states.empty())
        XDeleteProperty(display_, window_, atoms.netWmState);
    else
        XChangeProperty(display_, window_, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(states.data()),
                        static_cast<int>(states.size()));
}

void Surface::setDesktopBar(const std::optional<DesktopBar>& bar) {
    Atom before = wantedType();
    const bool wasAbove = above();
    autoHide_ = bar && bar->autoHide;
    if (connection_.alive() && above() != wasAbove) {
        if (state_ != MapState::Mapped) writeStateProperty();
        if (state_ != MapState::Withdrawn) requestState(above());
    }
    if (bar && bar->reserved)
        reserve(bar->edge, *bar->reserved);
    else
        release();
    if (connection_.alive() && wantedType() != before) retype();
}

void Surface::reserve(ScreenEdge edge, const Rect& strip) {
    // Remembered even without a server call, since the struts are written again for a new window
    // manager and compared when another client changes them.
    strip_ = {edge, strip};
    if (connection_.alive()) writeStruts();
}

void Surface::release() {
    // Cleared before the deletes: their notifications reach restoreStruts, which would write the
    // struts back if a strip were still set.
    strip_.reset();
    if (!connection_.alive()) return;
    XDeleteProperty(display_, window_, connection_.atoms().netWmStrutPartial);
    XDeleteProperty(display_, window_, connection_.atoms().netWmStrut);
}

void Surface::retype() {
    if (state_ == MapState::Withdrawn) {
        writeType();
        return;
    }
    XWithdrawWindow(display_, window_, connection_.screen());
    writeType();
    placementChecked_ = false;
    state_ = MapState::Requested;
    awaitingRelease_ = framed_;
    if (!awaitingRelease_) askToBeManaged();
}

// What a window manager reads as it takes the window on, and erases as it lets it go.
void Surface::askToBeManaged() {
    writeStateProperty();
    setDesktop();
    requestMap();
}

// left, right, top, bottom; then the start and end of each along its edge (inclusive).
std::array<long, 12> Surface::strutValues() const {
    // Callers must check strip_ first, as writeStruts and restoreStruts do.
    const auto& [edge, r] = *strip_;
    int width = DisplayWidth(display_, connection_.screen());
    int height = DisplayHeight(display_, connection_.screen());
    std::array<long, 12> partial{};
    switch (edge) {
        case ScreenEdge::Left:
            // The reserved width counts from the screen's edge, so a gap is included: a strip from
            // x 10 to 60 and y 0 to 400 gives 60, with rows 0 to 399.
            partial = {r.right, 0, 0, 0, r.top, r.bottom - 1, 0, 0, 0, 0, 0, 0};
            break;
        case ScreenEdge::Right:
            partial = {0, width - r.left, 0, 0, 0, 0, r.top, r.bottom - 1, 0, 0, 0, 0};
            break;
        case ScreenEdge::Top:
            partial = {0, 0, r.bottom, 0, 0, 0, 0, 0, r.left, r.right - 1, 0, 0};
            break;
        case ScreenEdge::Bottom:
            // On a screen 768 high, a strip from y 740 and x 0 to 1024 gives 768 - 740 = 28, with
            // columns 0 to 1023.
            partial = {0, 0, 0, height - r.top, 0, 0, 0, 0, 0, 0, r.left, r.right - 1};
            break;
    }
    return partial;
}

void Surface::writeStruts() {
    if (!strip_) return;
    std::array<long, 12> partial = strutValues();
    const Atoms& atoms = connection_.atoms();
    XChangeProperty(display_, window_, atoms.netWmStrutPartial, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(partial.data()), 12);
    // The older property is the first four values of the same array, for window managers that do
    // not read the partial one.
    XChangeProperty(display_, window_, atoms.netWmStrut, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(partial.data()), 4);
}

void Surface::requestState(bool topmost) {
    requestState(topmost, connection_.atoms().netWmStateAbove);
}

void Surface::requestState(bool add, Atom state) {
    askWindowState(connection_, window_, add, state);
}

void Surface::setCursor(Cursor cursor) {
    if (connection_.alive()) XDefineCursor(display_, window_, cursor);
}

Rect Surface::present(const ImageWriter& writer, const Bitmap& framebuffer, const Rect& dirty) {
    if (!connection_.alive()) return {};
    // The dirty area is in window coordinates and is cut to the frame: on a 40 by 30 window, (-5,
    // 0) to (50, 20) becomes (0, 0) to (40, 20).
    Rect sent = dirty.intersect(Rect::fromSize(0, 0, frame_.width(), frame_.height()));
    writer.put(window_, gc_, framebuffer, sent);
    return sent;
}

// A window manager that takes the window on reads its state; one that was already running
// and mapped it again may not, so topmost is asked for again.
std::optional<Rect> Surface::onMapped() {
    state_ = MapState::Mapped;
    if (above()) requestState(true);
    if (activation_ != CurrentTime) {
        askWindowManager(connection_, window_, connection_.atoms().netActiveWindow,
                         {kFromPager, static_cast<long>(activation_), 0, 0, 0});
        activation_ = CurrentTime;
    }
    std::optional<Point> at = rootPosition();
    if (!placementChecked_ && !decorated_) {
        placementChecked_ = true;
        if (at && (at->x != frame_.left || at->y != frame_.top)) {
            move(frame_);
            return std::nullopt;  // where it lies now, a ConfigureNotify tells
        }
    }
    // A ConfigureNotify from before the window manager placed its frame was measured against
    // a frame that has moved since, and no other notification need follow.
    return report(at, frame_.width(), frame_.height());
}

void Surface::requestMap() {
    // Mapping a window that is already mapped has no effect, so the request can be repeated.
    if (connection_.alive()) XMapWindow(display_, window_);
}

void Surface::onUnmapped() {
    // An unmap that show did not ask for leaves the window still wanted, so awaitingMap becomes
    // true again; a withdrawn one stays withdrawn.
    if (state_ == MapState::Mapped) state_ = MapState::Requested;
}

// Taken on by a window manager, or let go by one that ended: it may have moved the window, and
// one that let go may have left it unmapped.
void Surface::onReparented(bool toRoot) {
    framed_ = !toRoot;
    if (toRoot) awaitingRelease_ = false;
    if (!connection_.alive() || state_ == MapState::Withdrawn) return;
    placementChecked_ = false;
    if (state_ == MapState::Mapped)
        onMapped();
    else if (toRoot)
        askToBeManaged();
}

void Surface::onWindowManagerChanged() {
    if (!connection_.alive() || state_ == MapState::Withdrawn) return;
    writeStruts();
    placementChecked_ = false;
    if (state_ == MapState::Requested && !awaitingRelease_)
        requestMap();
    else if (state_ == MapState::Mapped)
        onMapped();
}

std::optional<Rect> Surface::onConfigured(int width, int height) {
    // Only the size comes from the event: inside a frame its coordinates can be relative to that
    // frame, so the position is asked from the server.
    return report(rootPosition(), width, height);
}

std::optional<Rect> Surface::report(std::optional<Point> at, int width, int height) {
    if (!at) return std::nullopt;
    Rect now = Rect::fromSize(at->x, at->y, width, height);
    // Several notifications for the same place and size yield one report, and an unknown position
    // leaves the last report standing.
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
    // The connection can be lost during the round trip, and x and y would then not be a real
    // position.
    if (!connection_.alive()) return std::nullopt;
    return Point{x, y};
}

}  // namespace win16::x11
