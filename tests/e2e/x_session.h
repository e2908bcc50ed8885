// Test harness: a private X server (Xvfb) with a window manager, child processes that are
// always reaped, and the look-ups tests make on the X server from outside the program.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "temp_dir.h"

namespace e2e {

using test_support::Child;

// An X server. Asked to end when it goes (SIGTERM), a server removes its socket and lock file,
// which a killed one leaves behind; killed only when it has not ended in two seconds.
class ServerChild : public Child {
  public:
    using Child::Child;
    ~ServerChild();
};

// The display numbers the tests' servers may take: PELLAMOR_TEST_DISPLAYS=FIRST-LAST, else
// 100-2999, a range that the servers which pick their own (from 0 up) seldom reach. On a
// shared machine each user gives a range of their own.
struct DisplayRange {
    int first = 100;
    int last = 2999;
};
DisplayRange testDisplayRange();  // throws, saying why, for a value that is no range
// A number of the range that no server holds (its lock file marks a live one; a server
// replaces a socket left without a lock), drawn at random so parallel suites seldom race for
// one; a server that loses the race fails to start and is tried on another.
int freshDisplayNumber(std::mt19937& random);

// The display number a server started with -displayfd writes once it accepts connections;
// empty when it ended first or stayed silent for `millis`.
std::string readDisplayNumber(int fd, int millis);

using TempDir = test_support::TempDir;

struct SessionOptions {
    int width = 640;
    int height = 480;
    int depth = 24;
    bool windowManager = true;
    std::vector<std::string> windowManagerCommand{"/usr/bin/openbox", "--sm-disable"};
    // Files the window manager reads, written into the home before it starts: path, text.
    std::vector<std::pair<std::string, std::string>> windowManagerFiles;
};

// Xvfb on a free display, optionally with a window manager (openbox unless told another), and a
// connection of the test's own to drive and inspect it. Many suites start servers at once (ctest
// -j, two builds' suites), and a server may lose the race for its sockets: start-up is tried a few
// times, each on another display number drawn at random, every step with a time limit. Throws,
// saying what each attempt met, when none succeeds.
class XSession {
  public:
    explicit XSession(SessionOptions options = {});
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const std::string& name() const { return name_; }  // ":N"
    Display* display() const { return display_; }
    Window root() const { return DefaultRootWindow(display_); }
    const std::filesystem::path& home() const { return home_.path(); }
    void killServer();
    // Stops the window manager (SIGSTOP) or lets it go on, as a loaded desktop delays it: what
    // reached it meanwhile waits, in order, for it to go on.
    void pauseWindowManager(bool paused);
    // Returns once the window manager has handled all that reached it before (it takes on a
    // probe window, and it handles events in order); false when it took on none.
    bool waitForWindowManager();

  private:
    static constexpr int kAttempts = 5;
    static constexpr int kServerStartMillis = 10000;

    std::string start(const SessionOptions& options, int displayNumber);  // why it failed
    void stop();

    std::string name_;
    TempDir home_;
    std::optional<ServerChild> server_;
    std::optional<Child> windowManager_;
    Display* display_ = nullptr;
};

// A session for a whole suite: started in SetUpTestSuite; when it could not start, every test
// of the suite fails in SetUp with the reason (`SESSION_OR_FAIL`).
class SuiteSession {
  public:
    void start(SessionOptions options = {});
    void reset() { session_.reset(); }
    XSession* get() const { return session_.get(); }
    XSession& operator*() const { return *session_; }
    XSession* operator->() const { return session_.get(); }
    const std::string& error() const { return error_; }

  private:
    std::unique_ptr<XSession> session_;
    std::string error_;
};

#define SESSION_OR_FAIL(suite)                                                   \
    do {                                                                         \
        if (!(suite).get()) GTEST_FAIL() << "no X session: " << (suite).error(); \
    } while (0)

// Polls `condition` every few milliseconds until it holds or `millis` pass.
template <typename F>
bool eventually(F condition, int millis = 10000);
void sleepMillis(int millis);

// Top-level client windows (below any window-manager frame) whose window class is `cls`: the
// platform's own (_WIN16_WINDOW_CLASS), or another program's WM_CLASS class.
std::vector<Window> findByClass(Display* display, const std::string& cls);
std::string windowName(Display* display, Window w);  // _NET_WM_NAME, UTF-8
std::string wmName(Display* display, Window w);      // WM_NAME
std::vector<Atom> atomList(Display* display, Window w, const char* property);
std::vector<long> cardinalList(Display* display, Window w, const char* property);
bool viewable(Display* display, Window w);

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Geometry&, const Geometry&) = default;
};
// The window's rectangle on the screen, and that of the frame the window manager put
// around it (the window's ancestor just below the root).
Geometry rootGeometry(Display* display, Window w);
Geometry frameGeometry(Display* display, Window w);
// The window's ancestor just below the root: the window manager's frame, or the window.
Window frameOf(Display* display, Window w);
// The child of the root that shows at a point of the screen: the topmost there.
Window shownAt(Display* display, int x, int y);

// The pointer through XTest, as a hand moves it: each call waits until the server has it.
void movePointer(Display* display, int x, int y);
void pressButton(Display* display, unsigned button, bool down);
// Moves from (fromX, fromY) to (toX, toY) in `steps` even steps, a few milliseconds apart.
void glidePointer(Display* display, int fromX, int fromY, int toX, int toY, int steps = 8);
// Whether some client holds the pointer grabbed (a program's capture, a window manager's move),
// asked without ever taking the grab from one that grabs meanwhile.
bool pointerGrabbed(Display* display);

// A top-level window of another program, played by the test's connection: its class and
// _NET_WM_NAME set, mapped unless told not to; destroyed with the object.
class OtherWindow {
  public:
    OtherWindow(Display* display, const char* cls, const char* title, Geometry at, bool map = true);
    ~OtherWindow();
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;
    Window id() const { return window_; }
    bool managed() const;  // the window manager took it on (WM_STATE)

  private:
    Display* display_;
    Window window_;
};

// Another program dragging files onto a window over XDND (version 5), played by a connection of
// the test's: it owns XdndSelection through a window of its own and answers requests for it.
class XdndSource {
  public:
    XdndSource(Display* display, Window target);
    ~XdndSource();
    XdndSource(const XdndSource&) = delete;
    XdndSource& operator=(const XdndSource&) = delete;

    void enter(const std::vector<std::string>& types);  // more than three go on a type list
    void position(int rootX, int rootY);
    // `count` positions, alternating between two points, as fast as the server takes them,
    // with none of the answers read meanwhile: a source that reads its answers slowly.
    void flood(int count, int rootX, int rootY);
    void drop();
    void leave();
    // Answers selection requests with `uris`; returns the XDND replies that arrived.
    std::vector<XClientMessageEvent> serve(const std::string& uris);
    // Answers selection requests with no data, as a source that will not give it yet.
    std::vector<XClientMessageEvent> refuse();
    Atom atom(const char* name);
    // The source goes away (its window destroyed) before it served anything more.
    void vanish();

  private:
    void send(const char* type, const std::vector<long>& l);
    std::vector<XClientMessageEvent> answer(const std::optional<std::string>& uris);

    Display* display_;
    Window target_;
    Window source_;
};

struct DropOutcome {
    bool statusSeen = false;  // the target answered a position
    bool finished = false;    // XdndFinished arrived
    bool accepted = false;    // and said the drop was taken
};
// A whole conversation: enter with text/uri-list, a position at (rootX, rootY), the drop once
// the target answered, `uris` served; waits for XdndFinished.
DropOutcome dragFiles(Display* display, Window target, int rootX, int rootY,
                      const std::string& uris);
// "file://" and the percent-encoded absolute path.
std::string fileUri(const std::filesystem::path& path);

// The root's _NET_ACTIVE_WINDOW; None when it names none.
Window activeWindow(Display* display);

// `clients` ordered by the stacking of their frames below the root, top first.
std::vector<Window> stackingOrder(Display* display, const std::vector<Window>& clients);

// 0x00RRGGBB pixels of a screen or window area, read with XGetImage.
std::vector<unsigned long> readPixels(Display* display, Drawable d, int x, int y, int w, int h);

}  // namespace e2e

template <typename F>
bool e2e::eventually(F condition, int millis) {
    for (int waited = 0;; waited += 10) {
        if (condition()) return true;
        if (waited >= millis) return false;
        sleepMillis(10);
    }
}
