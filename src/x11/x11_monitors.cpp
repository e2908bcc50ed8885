/*
 * Reads the monitor list once at construction and again on each event that onEvent takes as its
 * own, then compares it with the list held to tell whether anything changed. The RandR and
 * Xinerama readers each return a list that may be empty; read() chooses between them, clips the
 * choice to the root rectangle and falls back to the whole root, so the list held is never empty.
 * The dpi lookup at the end stands apart and shares no state with the class.
 */
#include "x11_monitors.h"

// clang-format off
#include <X11/Xresource.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>
// clang-format on

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "x11_connection.h"

namespace win16::x11 {

namespace {

template <typename T>
struct XFreer {
    void operator()(T* p) const { XFree(p); }
};

// The names of `atoms` in one round trip; empty for None or an atom the server does not know.
std::vector<std::string> atomNames(Display* display, std::vector<Atom> atoms) {
    // One slot for each atom asked about, while `asked` remembers the slot each known atom came
    // from: atoms {A, None, B} give asked {0, 2}, so got[1] lands in names[2] and names[1] stays
    // empty.
    std::vector<std::string> names(atoms.size());
    std::vector<std::size_t> asked;
    std::vector<Atom> known;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        if (atoms[i] == None) continue;
        asked.push_back(i);
        known.push_back(atoms[i]);
    }
    if (known.empty()) return names;
    std::vector<char*> got(known.size(), nullptr);
    XGetAtomNames(display, known.data(), static_cast<int>(known.size()), got.data());
    for (std::size_t k = 0; k < known.size(); ++k) {
        // Xlib allocates each name separately; it is copied into the result before the pointer
        // frees it.
        std::unique_ptr<char, XFreer<char>> name(got[k]);
        if (name) names[asked[k]] = name.get();
    }
    return names;
}

}  // namespace

Monitors::Monitors(Connection& connection)
    : connection_(connection), display_(connection.display()) {
    int events = 0, errors = 0, major = 0, minor = 0;
    // XRRGetMonitors came with RandR 1.5, hence the version test. If any part fails, randrEvents_
    // stays -1, which keeps readRandr() and onEvent() away from RandR.
    if (connection_.alive() && XRRQueryExtension(display_, &events, &errors) &&
        XRRQueryVersion(display_, &major, &minor) && (major > 1 || (major == 1 && minor >= 5))) {
        randrEvents_ = events;
        // Asked for before the first read below, so a change that falls between the two still
        // arrives as an event.
        XRRSelectInput(
            display_, connection_.root(),
            RRScreenChangeNotifyMask | RROutputChangeNotifyMask | RRCrtcChangeNotifyMask);
    }
    connection_.watchRoot(StructureNotifyMask);
    int screen = connection_.screen();
    screen_ = {DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
    list_ = read(Rect::fromSize(0, 0, screen_.width, screen_.height));
}

std::vector<Monitor> Monitors::readRandr() const {
    std::vector<Monitor> out;
    if (randrEvents_ < 0 || !connection_.alive()) return out;
    int count = 0;
    // True asks for active monitors only.
    XRRMonitorInfo* info = XRRGetMonitors(display_, connection_.root(), True, &count);
    if (!info) return out;
    std::vector<Atom> named;
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = info[i];
        if (m.width <= 0 || m.height <= 0) continue;
        // Pushed only together with an entry of `out`, so names[i] belongs to out[i] even after a
        // monitor without size was skipped.
        named.push_back(m.name);
        out.push_back({"", Rect::fromSize(m.x, m.y, m.width, m.height), m.primary != 0});
    }
    std::vector<std::string> names = atomNames(display_, std::move(named));
    for (std::size_t i = 0; i < out.size(); ++i) out[i].name = std::move(names[i]);
    XRRFreeMonitors(info);
    return out;
}

std::vector<Monitor> Monitors::readXinerama() const {
    std::vector<Monitor> out;
    int events = 0, errors = 0;
    if (!connection_.alive() || !XineramaQueryExtension(display_, &events, &errors) ||
        !XineramaIsActive(display_))
        return out;
    int count = 0;
    // May be null, which the loop condition covers. Xinerama gives neither names nor a primary
    // head, so those entries stay unnamed and not primary.
    std::unique_ptr<XineramaScreenInfo, XFreer<XineramaScreenInfo>> heads(
        XineramaQueryScreens(display_, &count));
    for (int i = 0; heads && i < count; ++i) {
        const XineramaScreenInfo& h = heads.get()[i];
        if (h.width > 0 && h.height > 0)
            out.push_back({"", Rect::fromSize(h.x_org, h.y_org, h.width, h.height), false});
    }
    return out;
}

// The root window's own size after a change: with Xinerama, RandR's idea of the screen (and
// so Xlib's once a RandR event updated it) may be its first head only.
Rect Monitors::rootRect() const {
    Window root = None;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!connection_.alive() || !XGetGeometry(display_, connection_.root(), &root, &x, &y, &width,
                                              &height, &border, &depth)) {
        int screen = connection_.screen();
        return Rect::fromSize(0, 0, DisplayWidth(display_, screen),
                              DisplayHeight(display_, screen));
    }
    return Rect::fromSize(0, 0, static_cast<int>(width), static_cast<int>(height));
}

std::vector<Monitor> Monitors::read(const Rect& root) const {
    std::vector<Monitor> randr = readRandr();
    // Xinerama can know more only where RandR's one monitor leaves part of the screen out;
    // several RandR monitors are what Xinerama, emulated on them, would show as well.
    bool whole = randr.size() > 1 || (randr.size() == 1 && randr.front().rect == root);
    std::vector<Monitor> xinerama = whole ? std::vector<Monitor>{} : readXinerama();
    // On equal counts RandR wins, since it has the names and the primary flag. One RandR monitor
    // against two Xinerama heads gives the heads; when Xinerama was not asked its list is empty
    // and RandR's stands.
    std::vector<Monitor> list =
        !randr.empty() && randr.size() >= xinerama.size() ? randr : xinerama;
    // With a root 800 wide, a monitor spanning 0 to 1024 is cut to 0 to 800, and one starting at
    // 900 is dropped.
    std::erase_if(list, [&](Monitor& m) {
        m.rect = m.rect.intersect(root);
        return m.rect.empty();
    });
    if (list.empty()) list.push_back({"", root, true});
    return list;
}

// The return value says whose event it was, `changed` whether it made a difference: a repeated
// notification gives true with `changed` false.
bool Monitors::onEvent(XEvent& event, bool& changed) {
    changed = false;
    bool resized = event.type == ConfigureNotify && event.xconfigure.window == connection_.root();
    bool randr = randrEvents_ >= 0 && (event.type == randrEvents_ + RRScreenChangeNotify ||
                                       event.type == randrEvents_ + RRNotify);
    if (!resized && !randr) return false;
    XRRUpdateConfiguration(&event);  // Xlib's idea of the screen's size follows
    Rect root = rootRect();
    std::vector<Monitor> now = read(root);
    // The size is compared as well, because the screen can grow while the monitors stay as they
    // were. This must come before screen_ is overwritten.
    changed = now != list_ || screen_ != Size{root.width(), root.height()};
    screen_ = {root.width(), root.height()};
    if (changed) list_ = std::move(now);
    return true;
}

std::optional<double> xftDpi(Display* display) {
    const char* resources = XResourceManagerString(display);
    if (!resources) return std::nullopt;
    XrmInitialize();
    XrmDatabase db = XrmGetStringDatabase(resources);
    if (!db) return std::nullopt;
    char* type = nullptr;
    XrmValue value{};
    std::optional<double> dpi;
    if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        // The size counts the closing nul: "96" has size 3 and yields two characters. The test for
        // 0 keeps the unsigned subtraction from wrapping.
        std::string text(value.addr, value.size > 0 ? value.size - 1 : 0);
        char* end = nullptr;
        double v = std::strtod(text.c_str(), &end);
        // Text that does not start with a number leaves `end` at the beginning and is refused, as
        // are zero and negative values.
        if (end != text.c_str() && v > 0) dpi = v;
    }
    XrmDestroyDatabase(db);
    return dpi;
}

}  // namespace win16::x11
