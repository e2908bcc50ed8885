/*
 * Opens the X display and holds what the backend needs of it: a TrueColor visual with a matching
 * colormap, the interned atoms and the root window's event mask. Connection::open does the steps
 * that can fail and reports them as text; the constructor then installs the I/O error handlers
 * before its first round trip. When the connection breaks, onConnectionLost clears alive_, which
 * must be checked before further requests. Apart from this, canonicalDisplayName reduces the
 * spellings of a display name to one form without contacting a server.
 */
#include "x11_connection.h"

#include <array>
#include <cctype>
#include <optional>
#include <utility>

namespace win16::x11 {

namespace {

// Replaces libX11's "fatal IO error" message; the exit handler decides what happens next.
int quietIoError(Display*) {
    // The value is not used: once this returns, libX11 goes on to the display's exit handler.
    return 0;
}

std::optional<XVisualInfo> chooseVisual(Display* display, int screen) {
    XVisualInfo info{};
    // The default visual is preferred because windows can then use the screen's default colormap.
    // Its fields are copied by hand, since DefaultVisual gives a Visual and not the XVisualInfo
    // that callers expect.
    Visual* standard = DefaultVisual(display, screen);
    if (standard->c_class == TrueColor) {
        info.visual = standard;
        info.visualid = XVisualIDFromVisual(standard);
        info.screen = screen;
        info.depth = DefaultDepth(display, screen);
        info.c_class = TrueColor;
        info.red_mask = standard->red_mask;
        info.green_mask = standard->green_mask;
        info.blue_mask = standard->blue_mask;
        info.bits_per_rgb = standard->bits_per_rgb;
        return info;
    }
    // The order is the preference: the first depth with a TrueColor visual wins, and
    // XMatchVisualInfo fills info for it.
    for (int depth : {24, 32, 16, 15}) {
        if (XMatchVisualInfo(display, screen, depth, TrueColor, &info)) return info;
    }
    return std::nullopt;
}

// Every atom of Atoms with its name, interned in one round trip.
constexpr auto kAtomNames = std::to_array<std::pair<const char*, Atom Atoms::*>>({
    {"WM_PROTOCOLS", &Atoms::wmProtocols},
    {"WM_DELETE_WINDOW", &Atoms::wmDeleteWindow},
    {"_NET_WM_PING", &Atoms::netWmPing},
    {"_NET_WM_NAME", &Atoms::netWmName},
    {"_NET_WM_PID", &Atoms::netWmPid},
    {"UTF8_STRING", &Atoms::utf8String},
    {"_MOTIF_WM_HINTS", &Atoms::motifWmHints},
    {"_NET_WM_WINDOW_TYPE", &Atoms::netWmWindowType},
    {"_NET_WM_WINDOW_TYPE_NORMAL", &Atoms::netWmWindowTypeNormal},
    {"_NET_WM_WINDOW_TYPE_DIALOG", &Atoms::netWmWindowTypeDialog},
    {"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", &Atoms::netWmWindowTypeDropdownMenu},
    {"_NET_WM_WINDOW_TYPE_TOOLTIP", &Atoms::netWmWindowTypeTooltip},
    {"_NET_WM_STATE", &Atoms::netWmState},
    {"_NET_WM_STATE_ABOVE", &Atoms::netWmStateAbove},
    {"XdndAware", &Atoms::xdndAware},
    {"XdndEnter", &Atoms::xdndEnter},
    {"XdndPosition", &Atoms::xdndPosition},
    {"XdndStatus", &Atoms::xdndStatus},
    {"XdndLeave", &Atoms::xdndLeave},
    {"XdndDrop", &Atoms::xdndDrop},
    {"XdndFinished", &Atoms::xdndFinished},
    {"XdndSelection", &Atoms::xdndSelection},
    {"XdndTypeList", &Atoms::xdndTypeList},
    {"XdndActionCopy", &Atoms::xdndActionCopy},
    {"text/uri-list", &Atoms::uriList},
    {"WIN16_XDND_DATA", &Atoms::dropData},
    {"_NET_ACTIVE_WINDOW", &Atoms::netActiveWindow},
    {"_NET_WM_USER_TIME", &Atoms::netWmUserTime},
    {"WM_STATE", &Atoms::wmState},
    {"_NET_WM_STATE_MAXIMIZED_VERT", &Atoms::netWmStateMaximizedVert},
    {"_NET_WM_STATE_MAXIMIZED_HORZ", &Atoms::netWmStateMaximizedHorz},
    {"_NET_WM_WINDOW_TYPE_UTILITY", &Atoms::netWmWindowTypeUtility},
    {"_NET_WM_WINDOW_TYPE_DOCK", &Atoms::netWmWindowTypeDock},
    {"_NET_WM_STATE_SKIP_TASKBAR", &Atoms::netWmStateSkipTaskbar},
    {"_NET_WM_STATE_SKIP_PAGER", &Atoms::netWmStateSkipPager},
    {"_NET_WM_STATE_STICKY", &Atoms::netWmStateSticky},
    {"_NET_WM_DESKTOP", &Atoms::netWmDesktop},
    {"_NET_WM_STRUT", &Atoms::netWmStrut},
    {"_NET_WM_STRUT_PARTIAL", &Atoms::netWmStrutPartial},
    {"_NET_SUPPORTING_WM_CHECK", &Atoms::netSupportingWmCheck},
    {"MANAGER", &Atoms::manager},
    {"_WIN16_WINDOW_CLASS", &Atoms::windowClass},
    {"_WIN16_TOP_LEVELS", &Atoms::topLevels},
    {"_NET_FRAME_EXTENTS", &Atoms::netFrameExtents},
    {"_NET_MOVERESIZE_WINDOW", &Atoms::netMoveResizeWindow},
    {"_NET_SUPPORTED", &Atoms::netSupported},
    {"_NET_WM_WINDOW_TYPE_DESKTOP", &Atoms::netWmWindowTypeDesktop},
    {"CLIPBOARD", &Atoms::clipboard},
    {"TARGETS", &Atoms::targets},
    {"_WIN16_CLIPBOARD", &Atoms::clipboardData},
    {"_NET_CLIENT_LIST", &Atoms::netClientList},
    {"_NET_CLIENT_LIST_STACKING", &Atoms::netClientListStacking},
    {"_NET_WM_STATE_HIDDEN", &Atoms::netWmStateHidden},
    {"WM_TAKE_FOCUS", &Atoms::wmTakeFocus},
    {"_NET_STARTUP_INFO_BEGIN", &Atoms::netStartupInfoBegin},
    {"_NET_STARTUP_INFO", &Atoms::netStartupInfo},
});

// The window manager's selection of the screen goes with them.
Atoms internAtoms(Display* display, int screen) {
    std::string wmSelection = "WM_S" + std::to_string(screen);
    std::array<char*, kAtomNames.size() + 1> names{};
    for (std::size_t i = 0; i < kAtomNames.size(); ++i)
        names[i] = const_cast<char*>(kAtomNames[i].first);
    names.back() = wmSelection.data();
    std::array<Atom, kAtomNames.size() + 1> values{};
    // False makes the server create names it does not know yet, so a missing one does not come
    // back as None. Answers arrive in the order of names, which lets the loop below pair them by
    // index; the extra last slot is the screen's selection, WM_S0 for screen 0.
    XInternAtoms(display, names.data(), static_cast<int>(names.size()), False, values.data());
    Atoms atoms{};
    for (std::size_t i = 0; i < kAtomNames.size(); ++i) atoms.*kAtomNames[i].second = values[i];
    atoms.wmSelection = values.back();
    return atoms;
}

// A display number: one to nine digits, so it always converts.
bool allDigits(const std::string& s) {
    // Nine digits reach at most 999999999, which fits an unsigned long of 32 bits; with the empty
    // string refused too, std::stoul cannot throw on what passes.
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

std::string canonicalDisplayName(const std::string& name) {
    const std::string socketDir = "/tmp/.X11-unix/X";
    if (name.rfind(socketDir, 0) == 0) {
        std::string number = name.substr(socketDir.size());
        return allDigits(number) ? ":" + number : std::string();
    }
    // The last colon is the one that counts, because an IPv6 host has colons of its own:
    // inet6/[::1]:2 splits into inet6/[::1] and 2.
    std::size_t colon = name.rfind(':');
    if (colon == std::string::npos) return {};
    std::string host = name.substr(0, colon);
    std::string number = name.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    if (!allDigits(number)) return {};
    for (const char* prefix : {"unix/", "tcp/", "inet/", "inet6/"}) {
        std::string p = prefix;
        if (host.rfind(p, 0) == 0) {
            host = host.substr(p.size());
            if (p == "unix/") host.clear();
            break;
        }
    }
    if (host == "unix") host.clear();
    return host + ":" + std::to_string(std::stoul(number));
}

std::unique_ptr<Connection> Connection::open(std::string& error) {
    // Looked up for the message alone: when XOpenDisplay fails there is no Display to ask for its
    // name.
    const char* wanted = XDisplayName(nullptr);
    DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) {
        error = std::string("cannot open X display \"") + (wanted ? wanted : "") + "\"";
        return nullptr;
    }
    std::optional<XVisualInfo> visual = chooseVisual(display.get(), DefaultScreen(display.get()));
    if (!visual) {
        error = std::string("X display \"") + DisplayString(display.get()) +
                "\" has no TrueColor visual";
        return nullptr;
    }
    return std::make_unique<Connection>(Key{}, std::move(display), *visual);
}

// errors_ takes the raw pointer while display still holds it, so it must be initialized ahead of
// owned_, which empties display by the move.
Connection::Connection(Key, DisplayPtr display, const XVisualInfo& visual)
    : errors_(display.get()),
      owned_(std::move(display)),
      display_(owned_.get()),
      screen_(DefaultScreen(display_)),
      root_(RootWindow(display_, screen_)),
      visual_(visual) {
    XSetIOErrorHandler(quietIoError);
    // Without this handler libX11 would end the process after an I/O error. It is given this, so
    // the object must stay at one address for as long as the display is open.
    XSetIOErrorExitHandler(display_, onConnectionLost, this);
    atoms_ = internAtoms(display_, screen_);
    // A window whose visual is not the default one needs a colormap made for that visual, or its
    // creation fails with BadMatch. AllocNone is right for TrueColor, whose entries cannot be
    // allocated as writable.
    ownColormap_ = visual_.visual != DefaultVisual(display_, screen_);
    colormap_ = ownColormap_ ? XCreateColormap(display_, root_, visual_.visual, AllocNone)
                             : DefaultColormap(display_, screen_);
}

Connection::~Connection() {
    if (alive_ && ownColormap_) XFreeColormap(display_, colormap_);
    // owned_ closes the display; on a dead connection libX11 then only frees memory.
}

std::string Connection::name() const {
    return DisplayString(display_);
}

// Only this connection selects for itself, so the mask it holds is known without asking.
void Connection::watchRoot(long mask) {
    // XSelectInput replaces this client's whole mask on the window, so new bits are added to those
    // already held. Asking for PropertyChangeMask and later for SubstructureNotifyMask leaves both
    // selected, and repeating either sends nothing.
    if (!alive_ || (rootMask_ & mask) == mask) return;
    rootMask_ |= mask;
    XSelectInput(display_, root_, rootMask_);
}

void Connection::onConnectionLost(Display*, void* self) {
    // Returning instead of exiting lets the program carry on without a display, so the flag is all
    // that is changed here.
    static_cast<Connection*>(self)->alive_ = false;
}

}  // namespace win16::x11
