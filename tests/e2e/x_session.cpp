/*
 * Runs a private Xvfb server for the tests, with a window manager if asked, and acts on it as a
 * second X client that looks at windows, moves the pointer and plays the source of a drag. A
 * session starts its parts in order, server, connection, then window manager, and retries with
 * another display number when one of them fails. The look-ups read window properties and the
 * window tree straight from the server, and report a missing window or property as an empty or
 * None result. The drag source only sends messages; the target's replies are handled when serve or
 * refuse is called, so a caller must keep calling one of them until the drag is over.
 */
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace e2e {

void sleepMillis(int millis) {
    std::this_thread::sleep_for(std::chrono::milliseconds(millis));
}

// A child that still runs is asked to end with SIGTERM and then waited for, so that it can clean
// up after itself before the next session starts.
ServerChild::~ServerChild() {
    if (running()) {
        signal(SIGTERM);
        wait(2000);
    }
}

// Reads one byte at a time up to the newline and returns the digits before it. The result is empty
// when the time runs out or the pipe closes first, even if some digits had come. The poll waits at
// most 100 ms, so the deadline is checked at least that often.
std::string readDisplayNumber(int fd, int millis) {
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char c;
        if (read(fd, &c, 1) != 1) return {};  // the server ended
        if (c == '\n') return number;
        number += c;
    }
    return {};
}

namespace {

// The exception passes through start and the session's constructor without a retry: no other
// display number would help.
std::string findXvfb() {
    for (const char* p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
        if (access(p, X_OK) == 0) return p;
    throw std::runtime_error("Xvfb is not installed");
}

std::string lockFileOf(int display) {
    return "/tmp/.X" + std::to_string(display) + "-lock";
}
std::string socketOf(int display) {
    return "/tmp/.X11-unix/X" + std::to_string(display);
}

int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}  // windows come and go under our look-ups

}  // namespace

// Unset or empty, the variable leaves the default range. "100-199" gives {100, 199}.
DisplayRange testDisplayRange() {
    DisplayRange range;
    const char* value = std::getenv("PELLAMOR_TEST_DISPLAYS");
    if (!value || !*value) return range;
    int first = 0, last = 0;
    char end = 0;
    // The %c catches anything after the second number: "100-199x" converts three items instead of
    // two and is refused. Display N belongs to TCP port 6000 + N, so the last display allowed is
    // 59535.
    if (std::sscanf(value, "%d-%d%c", &first, &last, &end) != 2 || first < 1 || last < first ||
        last > 65535 - 6000)
        throw std::runtime_error(std::string("PELLAMOR_TEST_DISPLAYS is not FIRST-LAST: ") + value);
    return {first, last};
}

// Picks at random, so that test processes running side by side seldom want the same number. A
// missing lock file shows only that the number is free now; if another server takes it before ours
// starts, the start fails and the session's constructor tries again with a new one.
int freshDisplayNumber(std::mt19937& random) {
    const DisplayRange range = testDisplayRange();
    std::uniform_int_distribution<int> pick(range.first, range.last);
    for (int tries = 0; tries < 10000; ++tries) {
        int n = pick(random);
        if (access(lockFileOf(n).c_str(), F_OK) != 0) return n;
    }
    throw std::runtime_error("no free display number between " + std::to_string(range.first) +
                             " and " + std::to_string(range.last));
}

XSession::XSession(SessionOptions options) {
    // Once, before any backend of the process installs its own handler, which hands the
    // errors of displays not its own (these) to it; set again, it would take the backend's.
    static const XErrorHandler before [[maybe_unused]] = XSetErrorHandler(ignoreXError);
    std::mt19937 random(std::random_device{}());
    std::string failures;
    // Whatever a failed attempt did start is stopped before the next one, and the pause grows with
    // each attempt: 100 ms, 200 ms and so on. The reasons are gathered, so the final exception
    // tells why each attempt failed.
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        std::string why = start(options, freshDisplayNumber(random));
        if (why.empty()) return;
        failures += "\n  attempt " + std::to_string(attempt) + ": " + why;
        stop();
        sleepMillis(100 * attempt);
    }
    throw std::runtime_error("no X session after " + std::to_string(kAttempts) +
                             " attempts:" + failures);
}

// Returns an empty string on success and the reason otherwise. A failure may leave the server, the
// connection or the window manager in place; the caller clears them with stop.
std::string XSession::start(const SessionOptions& options, int displayNumber) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) +
                         "x" + std::to_string(options.depth);
    std::string wanted = ":" + std::to_string(displayNumber);
    // With -displayfd the server writes its number and a newline to the pipe once it is ready for
    // clients. With -noreset it keeps its state when the last client leaves.
    server_.emplace(
        std::vector<std::string>{findXvfb(), wanted, "-displayfd", std::to_string(fds[1]),
                                 "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
        std::map<std::string, std::string>{}, fds[1]);
    // The server has its own copy of the write end. Were ours left open, the pipe would never
    // report its end, and a server that died early would cost the whole timeout.
    close(fds[1]);
    std::string number = readDisplayNumber(fds[0], kServerStartMillis);
    close(fds[0]);
    if (number.empty()) {
        // A look without waiting, to tell a server that ended from one that is only slow.
        std::optional<int> ended = server_->wait(0);
        return "Xvfb on " + wanted +
               (ended ? " ended with " + std::to_string(*ended) + " before it was ready"
                      : " was not ready within " + std::to_string(kServerStartMillis) + " ms");
    }
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) return "cannot connect to " + name_;
    if (!options.windowManager) return {};
    // Written before the window manager starts, since it reads them as it comes up.
    for (const auto& [file, text] : options.windowManagerFiles) {
        std::filesystem::path path = home() / file;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // HOME and XDG_CONFIG_HOME point into the session's home, so the window manager finds the
    // files written above and not the settings of the user who runs the tests.
    windowManager_.emplace(
        options.windowManagerCommand,
        std::map<std::string, std::string>{{"DISPLAY", name_},
                                           {"HOME", home().string()},
                                           {"XDG_CONFIG_HOME", (home() / ".config").string()}},
        -1, true);
    if (!waitForWindowManager())
        return options.windowManagerCommand.front() + " did not take on a window on " + name_;
    return {};
}

// Keeps the failure as text instead of letting it out of the suite's set-up, so that each test can
// report it. A later start that succeeds clears it.
void SuiteSession::start(SessionOptions options) {
    try {
        session_ = std::make_unique<XSession>(options);
        error_.clear();
    } catch (const std::exception& e) {
        session_.reset();
        error_ = e.what();
    }
}

// The order matters: Xlib ends the process when the server behind an open connection goes away, so
// the connection is closed before the server. Works on a session that started only in part, and
// may be called twice.
void XSession::stop() {
    windowManager_.reset();
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    server_.reset();
}

// The window manager is ready when it takes on a window: a map request made while it is
// still starting may be lost, so the probe is mapped again until one is handled.
bool XSession::waitForWindowManager() {
    // WM_STATE is the property a window manager puts on a window it has taken on. Each of up to 20
    // rounds waits 500 ms for it, about ten seconds in all.
    Window probe = XCreateSimpleWindow(display_, root(), 0, 0, 1, 1, 0, 0, 0);
    bool managed = false;
    for (int attempt = 0; attempt < 20 && !managed; ++attempt) {
        // Mapping a window that is already mapped does nothing, so without this a probe mapped
        // before the window manager was there would never cause another map request.
        XUnmapWindow(display_, probe);
        XMapWindow(display_, probe);
        XFlush(display_);
        managed =
            eventually([&] { return !cardinalList(display_, probe, "WM_STATE").empty(); }, 500);
    }
    XDestroyWindow(display_, probe);
    XSync(display_, False);
    return managed;
}

XSession::~XSession() {
    stop();
}

// SIGSTOP freezes the process where it is, and requests meant for it queue up until SIGCONT. Does
// nothing in a session without a window manager.
void XSession::pauseWindowManager(bool paused) {
    if (windowManager_) windowManager_->signal(paused ? SIGSTOP : SIGCONT);
}

void XSession::killServer() {
    // Our own connection would die with the server and take the test process with it.
    XCloseDisplay(display_);
    // Keeps stop from closing the connection a second time.
    display_ = nullptr;
    server_->signal(SIGKILL);
    // The files are removed only after the server is waited for, while its number is no longer in
    // use by it.
    server_->wait(5000);
    // What a killed server leaves behind would keep its display number taken.
    int number = std::atoi(name_.c_str() + 1);
    unlink(lockFileOf(number).c_str());
    unlink(socketOf(number).c_str());
}

namespace {

std::string windowClassOf(Display* display, Window w);

// The platform's own property is asked first, then the class part of WM_CLASS; the instance part
// is not compared.
bool hasClass(Display* display, Window w, const std::string& cls) {
    if (windowClassOf(display, w) == cls) return true;
    XClassHint hint{};
    if (!XGetClassHint(display, w, &hint)) return false;
    bool match = hint.res_class && cls == hint.res_class;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return match;
}

// Goes down the tree from w and stops at a match, so windows inside a matching one are not listed.
// A window that vanishes during the walk fails its query and is passed over.
void collect(Display* display, Window w, const std::string& cls, std::vector<Window>& out) {
    if (hasClass(display, w, cls)) {
        out.push_back(w);
        return;
    }
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) collect(display, children[i], cls, out);
    if (children) XFree(children);
}

// Owns the buffer Xlib allocated and frees it on each way out of a look-up. Pass it by reference:
// a copy would free the same buffer again.
struct Property {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;
    ~Property() {
        if (data) XFree(data);
    }
};

// True only if the property exists: for a missing one Xlib reports Success too, but leaves data
// null. An existing but empty property gives a buffer with count 0. The length is in units of four
// bytes, so at most 256 KiB are read.
bool getProperty(Display* display, Window w, const char* name, Property& p) {
    unsigned long after = 0;
    Atom atom = XInternAtom(display, name, False);
    return XGetWindowProperty(display, w, atom, 0, 1 << 16, False, AnyPropertyType, &p.type,
                              &p.format, &p.count, &after, &p.data) == Success &&
           p.data;
}

// The window class a program of the platform gave its window, beside WM_CLASS.
std::string windowClassOf(Display* display, Window w) {
    Property p;
    if (!getProperty(display, w, "_WIN16_WINDOW_CLASS", p) || p.format != 8) return {};
    return std::string(reinterpret_cast<char*>(p.data), p.count);
}

}  // namespace

std::vector<Window> findByClass(Display* display, const std::string& cls) {
    std::vector<Window> out;
    collect(display, DefaultRootWindow(display), cls, out);
    return out;
}

// Reads only the UTF-8 title in _NET_WM_NAME, while wmName reads the older WM_NAME. An empty
// result can mean an empty title or none at all.
std::string windowName(Display* display, Window w) {
    Property p;
    if (!getProperty(display, w, "_NET_WM_NAME", p) || p.format != 8) return {};
    return std::string(reinterpret_cast<char*>(p.data), p.count);
}

std::string wmName(Display* display, Window w) {
    char* name = nullptr;
    if (!XFetchName(display, w, &name) || !name) return {};
    std::string result = name;
    XFree(name);
    return result;
}

std::vector<Atom> atomList(Display* display, Window w, const char* property) {
    Property p;
    if (!getProperty(display, w, property, p) || p.format != 32) return {};
    // Xlib hands out format 32 data as an array of C longs, eight bytes each on 64-bit systems, so
    // it is read as Atom and not as a 32-bit type.
    const Atom* atoms = reinterpret_cast<const Atom*>(p.data);
    return std::vector<Atom>(atoms, atoms + p.count);
}

// The type of the property is not checked, only its format, so this also reads WM_STATE and lists
// of windows.
std::vector<long> cardinalList(Display* display, Window w, const char* property) {
    Property p;
    if (!getProperty(display, w, property, p) || p.format != 32) return {};
    const long* values = reinterpret_cast<const long*>(p.data);
    return std::vector<long>(values, values + p.count);
}

// IsViewable needs the ancestors mapped as well, so a window inside a hidden frame does not count.
// A window that is gone gives false.
bool viewable(Display* display, Window w) {
    XWindowAttributes a{};
    return XGetWindowAttributes(display, w, &a) && a.map_state == IsViewable;
}

Geometry rootGeometry(Display* display, Window w) {
    Window root = None, child = None;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, w, &root, &x, &y, &width, &height, &border, &depth);
    // XGetGeometry gave a position relative to the parent, which is the frame once a window
    // manager has put one around the window. This replaces it with the place of the window's own
    // corner on the root.
    XTranslateCoordinates(display, w, root, 0, 0, &x, &y, &child);
    return {x, y, static_cast<int>(width), static_cast<int>(height)};
}

// Climbs from parent to parent until the next one is the root. A window without a frame is its own
// frame; if a query fails on the way, the last window reached is returned.
Window frameOf(Display* display, Window w) {
    Window frame = w;
    for (;;) {
        Window root = None, parent = None, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, frame, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        if (parent == root || parent == None) break;
        frame = parent;
    }
    return frame;
}

Geometry frameGeometry(Display* display, Window w) {
    return rootGeometry(display, frameOf(display, w));
}

// Gives the root's own child at that point, so for a framed window the frame and not the client;
// compare it with frameOf. None means bare root.
Window shownAt(Display* display, int x, int y) {
    Window root = DefaultRootWindow(display), child = None;
    int rx = 0, ry = 0;
    XTranslateCoordinates(display, root, root, x, y, &rx, &ry, &child);
    return child;
}

OtherWindow::OtherWindow(Display* display, const char* cls, const char* title, Geometry at,
                         bool map)
    : display_(display) {
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), at.x, at.y,
                                  static_cast<unsigned>(at.width), static_cast<unsigned>(at.height),
                                  0, 0, 0xFFFFFF);
    // XClassHint takes pointers to non-const characters, hence the copy. It serves as both
    // instance and class.
    std::string name = cls;
    XClassHint hint{name.data(), name.data()};
    XSetClassHint(display_, window_, &hint);
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False),
                    XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title),
                    static_cast<int>(std::strlen(title)));
    if (map) XMapWindow(display_, window_);
    // The server has handled the requests when the constructor returns, so other connections can
    // find the window at once. The window manager may still be busy with it: see managed.
    XSync(display_, False);
}

OtherWindow::~OtherWindow() {
    if (!display_) return;
    XDestroyWindow(display_, window_);
    XSync(display_, False);
}

bool OtherWindow::managed() const {
    return !cardinalList(display_, window_, "WM_STATE").empty();
}

// The source window receives the target's replies and owns XdndSelection, so the target's request
// for the data comes to this connection, where answer handles it.
XdndSource::XdndSource(Display* display, Window target) : display_(display), target_(target) {
    source_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display_, atom("XdndSelection"), source_, CurrentTime);
    XSync(display_, False);
}

XdndSource::~XdndSource() {
    vanish();
}

// Ends the source as a crash would, with no XdndLeave to the target. The server drops the
// selection's owner along with the window. A second call does nothing, so the destructor may
// follow.
void XdndSource::vanish() {
    if (source_ == None) return;
    XDestroyWindow(display_, source_);
    XSync(display_, False);
    source_ = None;
}

void XdndSource::enter(const std::vector<std::string>& types) {
    std::vector<Atom> atoms;
    for (const auto& t : types) atoms.push_back(atom(t.c_str()));
    // The message has room for three types. Beyond that the whole list goes into XdndTypeList,
    // which must be on the window before the message tells the target to read it.
    long more = atoms.size() > 3 ? 1 : 0;
    if (more)
        XChangeProperty(display_, source_, atom("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()),
                        static_cast<int>(atoms.size()));
    // Fills up with None or cuts to three. The second value of the message holds protocol version
    // 5 in its top byte and the "more types" flag in bit 0: 0x05000000 for one type, 0x05000001
    // for four.
    atoms.resize(3, None);
    send("XdndEnter", {static_cast<long>(source_), more | (5L << 24), static_cast<long>(atoms[0]),
                       static_cast<long>(atoms[1]), static_cast<long>(atoms[2])});
}

// Both coordinates share one value, x in the upper 16 bits: 100, 50 becomes 0x00640032. They must
// lie between 0 and 65535, or y would spill into x.
void XdndSource::position(int rootX, int rootY) {
    send("XdndPosition", {static_cast<long>(source_), 0, (long(rootX) << 16) | rootY, CurrentTime,
                          static_cast<long>(atom("XdndActionCopy"))});
}

// Sends many positions without reading a reply between them. The y alternates between rootY and
// rootY + 1, so that no two messages in a row are the same.
void XdndSource::flood(int count, int rootX, int rootY) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target_;
    e.xclient.message_type = atom("XdndPosition");
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(source_);
    e.xclient.data.l[4] = static_cast<long>(atom("XdndActionCopy"));
    for (int i = 0; i < count; ++i) {
        e.xclient.data.l[2] = (long(rootX) << 16) | (rootY + i % 2);
        XSendEvent(display_, target_, False, NoEventMask, &e);  // written as the buffer fills
    }
    XFlush(display_);
}

void XdndSource::drop() {
    send("XdndDrop", {static_cast<long>(source_), 0, CurrentTime, 0, 0});
}

void XdndSource::leave() {
    send("XdndLeave", {static_cast<long>(source_), 0, 0, 0, 0});
}

// Call it again until the expected reply comes: it handles what has arrived and does not wait for
// more. Selection requests are answered with uris.
std::vector<XClientMessageEvent> XdndSource::serve(const std::string& uris) {
    return answer(uris);
}

std::vector<XClientMessageEvent> XdndSource::refuse() {
    return answer(std::nullopt);
}

// Takes each pending event off the connection: client messages to the source are returned,
// selection requests are answered here, and others are dropped. So a caller should not expect
// events for its own windows on this display to survive.
std::vector<XClientMessageEvent> XdndSource::answer(const std::optional<std::string>& uris) {
    std::vector<XClientMessageEvent> replies;
    while (XPending(display_) > 0) {
        XEvent e;
        XNextEvent(display_, &e);
        // The check against None matters after vanish, when no message can be for the source any
        // more.
        if (e.type == ClientMessage && e.xclient.window == source_ && source_ != None) {
            replies.push_back(e.xclient);
        } else if (e.type == SelectionRequest) {
            const XSelectionRequestEvent& r = e.xselectionrequest;
            // The data must be on the requestor's window before the notification, which tells it
            // to read. A property of None in the notification says that the conversion was
            // refused.
            if (uris)
                XChangeProperty(display_, r.requestor, r.property, r.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(uris->data()),
                                static_cast<int>(uris->size()));
            XEvent n{};
            n.xselection = {SelectionNotify, 0,           True,     display_,
                            r.requestor,     r.selection, r.target, uris ? r.property : None,
                            r.time};
            XSendEvent(display_, r.requestor, False, NoEventMask, &n);
        }
    }
    XFlush(display_);
    return replies;
}

Atom XdndSource::atom(const char* name) {
    return XInternAtom(display_, name, False);
}

// With an empty event mask the server delivers the message to the client that created the target,
// whatever events it selected. Values missing from l stay 0, and those past the fifth are ignored.
void XdndSource::send(const char* type, const std::vector<long>& l) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target_;
    e.xclient.message_type = atom(type);
    e.xclient.format = 32;
    for (std::size_t i = 0; i < 5 && i < l.size(); ++i) e.xclient.data.l[i] = l[i];
    XSendEvent(display_, target_, False, NoEventMask, &e);
    XFlush(display_);
}

// Plays a whole drag. The first XdndStatus sets off the drop, whatever it says, and later ones do
// not repeat it; requests for the data are answered in the same loop. It ends with XdndFinished,
// whose bit 0 tells whether the target took the drop, or when eventually gives up, with finished
// not set.
DropOutcome dragFiles(Display* display, Window target, int rootX, int rootY,
                      const std::string& uris) {
    XdndSource source(display, target);
    source.enter({"text/uri-list"});
    source.position(rootX, rootY);
    DropOutcome outcome;
    eventually([&] {
        for (const XClientMessageEvent& r : source.serve(uris)) {
            if (r.message_type == source.atom("XdndStatus") && !outcome.statusSeen) {
                outcome.statusSeen = true;
                source.drop();
            } else if (r.message_type == source.atom("XdndFinished")) {
                outcome.finished = true;
                outcome.accepted = (r.data.l[1] & 1) != 0;
            }
        }
        return outcome.finished;
    });
    return outcome;
}

std::string fileUri(const std::filesystem::path& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file://";
    // Unsigned, because a negative char from a UTF-8 name would be out of range for isalnum and
    // for the index into hex.
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

// None also when no window manager has set the property.
Window activeWindow(Display* display) {
    std::vector<long> active =
        cardinalList(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW");
    return active.size() == 1 ? static_cast<Window>(active[0]) : None;
}

// Gives the clients from the topmost down. The root's children are frames, so each client is
// looked up by its frame; one whose frame is not among them is left out.
std::vector<Window> stackingOrder(Display* display, const std::vector<Window>& clients) {
    std::vector<std::pair<Window, Window>> frames;  // frame, client
    for (Window c : clients) frames.emplace_back(frameOf(display, c), c);
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    std::vector<Window> order;
    // XQueryTree lists children from the bottom up, so the walk starts at the end. With no
    // children the body does not run.
    for (unsigned i = count; i-- > 0;)
        for (const auto& [frame, client] : frames)
            if (children[i] == frame) order.push_back(client);
    if (children) XFree(children);
    return order;
}

void movePointer(Display* display, int x, int y) {
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
}

void pressButton(Display* display, unsigned button, bool down) {
    XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
    XSync(display, False);
}

// The starting point itself is not sent, so the pointer should already be there. From 0 to 100 in
// 4 steps it goes to 25, 50, 75 and 100; multiplying before dividing makes the last step land
// exactly on the end.
void glidePointer(Display* display, int fromX, int fromY, int toX, int toY, int steps) {
    for (int i = 1; i <= steps; ++i) {
        movePointer(display, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
        sleepMillis(15);
    }
}

// A grab asked for on a window that is not mapped can never be given, so the question takes
// nothing from a program that grabs meanwhile: the server answers AlreadyGrabbed before it
// looks at the window. A grab that succeeded, even for a moment, would refuse the program's.
bool pointerGrabbed(Display* display) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    Window unmapped = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0,
                                    InputOnly, CopyFromParent, CWOverrideRedirect, &attributes);
    int status = XGrabPointer(display, unmapped, False, 0, GrabModeAsync, GrabModeAsync, None, None,
                              CurrentTime);
    XDestroyWindow(display, unmapped);
    XSync(display, False);
    // Without another client's grab the answer is a different failure, since the window is not
    // viewable.
    return status == AlreadyGrabbed;
}

// Returns the pixels row by row, so the one at column i of row j has index j * w + i. Empty if the
// server refuses the image, as it does for a window that is not viewable or an area that reaches
// off the screen.
std::vector<unsigned long> readPixels(Display* display, Drawable d, int x, int y, int w, int h) {
    XImage* image = XGetImage(display, d, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<unsigned long> pixels;
    pixels.reserve(static_cast<std::size_t>(w * h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) pixels.push_back(XGetPixel(image, i, j));
    XDestroyImage(image);
    return pixels;
}

}  // namespace e2e
