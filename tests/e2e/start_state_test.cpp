// Launched programs' start states on the X11 backend: the first window of a child process
// takes its show command, and the wait for it ends with the process, the window, or the
// activation where there is one.
// gtest and the platform first: Xlib's macros (None, Bool, Expose) would break them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "win16.h"
// clang-format off
#include "backend_harness.h"
#include "x_session.h"
#include <X11/Xatom.h>
#include <X11/Xutil.h>
// clang-format on

namespace e2e {
namespace {

using namespace win16;

// Another program, in a child process: maps one resizable top-level window naming its
// process (unless told not to), then waits to be killed.
class Launched {
  public:
    // `managed`: the window carries WM_STATE itself, as a window manager's would.
    // `takesFocus` false: the window asks for no input and takes no WM_TAKE_FOCUS (as xclock).
    Launched(const std::string& display, bool mapsWindow, bool managed = false,
             bool takesFocus = true) {
        pid_ = fork();
        if (pid_ != 0) return;
        if (mapsWindow) {
            Display* d = XOpenDisplay(display.c_str());
            if (!d) _exit(1);
            Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 120, 80, 0, 0, 0);
            long pid = getpid();
            XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
            if (!takesFocus) {
                XWMHints hints{};
                hints.flags = InputHint;
                hints.input = False;
                XSetWMHints(d, w, &hints);
            }
            if (managed) {
                const long state[2] = {NormalState, None};
                const Atom wmState = XInternAtom(d, "WM_STATE", False);
                XChangeProperty(d, w, wmState, wmState, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(state), 2);
            }
            e2e::sleepMillis(100);  // the launcher asks for the state before the window exists
            XMapWindow(d, w);
            XFlush(d);
            e2e::sleepMillis(10000);
        }
        _exit(0);
    }
    ~Launched() {
        if (!ended_) kill(pid_, SIGKILL);
        if (!ended_) waitpid(pid_, nullptr, 0);
    }
    pid_t pid() const { return pid_; }
    bool ended() {
        if (!ended_ && waitpid(pid_, nullptr, WNOHANG) == pid_) ended_ = true;
        return ended_;
    }

  private:
    pid_t pid_;
    bool ended_ = false;
};

// The client window of process `pid`, below any frame; None when it has none.
Window windowOf(Display* d, Window w, pid_t pid) {
    std::vector<long> p = e2e::cardinalList(d, w, "_NET_WM_PID");
    if (!p.empty() && p[0] == pid) return w;
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    Window found = None;
    if (XQueryTree(d, w, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && found == None; ++i) found = windowOf(d, children[i], pid);
        if (children) XFree(children);
    }
    return found;
}

struct StartCase {
    const char* name;
    int showCmd;
    std::function<bool(Display*, Window)> shows;
};

class StartTest : public BackendTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartTest, LaunchedProgramsFirstWindowTakesTheStartState) {
    Harness h(*session_);
    Launched child(session_->name(), true);
    h.backend().otherPrograms().applyStartState(child.pid(), GetParam().showCmd);
    EXPECT_TRUE(h.backend().otherPrograms().waitForFirstWindow(
        child.pid(), h.backend().clock().now() + 5000, [&] { return child.ended(); }));
    if (GetParam().showCmd != 2) {  // what started it finds it active at once
        Window active = e2e::activeWindow(x());
        EXPECT_NE(active, None);
        EXPECT_EQ(active, windowOf(x(), session_->root(), child.pid()));
    }
    EXPECT_TRUE(e2e::eventually([&] {
        Window w = windowOf(x(), session_->root(), child.pid());
        return w != None && GetParam().shows(x(), w);
    }));
}

bool iconic(Display* d, Window w) {
    std::vector<long> state = e2e::cardinalList(d, w, "WM_STATE");
    return !state.empty() && state[0] == IconicState;
}

bool maximized(Display* d, Window w) {
    Atom vert = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    Atom horz = XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    std::vector<Atom> state = e2e::atomList(d, w, "_NET_WM_STATE");
    return std::count(state.begin(), state.end(), vert) +
               std::count(state.begin(), state.end(), horz) ==
           2;
}

bool normal(Display* d, Window w) {
    std::vector<long> state = e2e::cardinalList(d, w, "WM_STATE");
    return !state.empty() && state[0] == NormalState && !maximized(d, w);
}

const StartCase kShowCommands[] = {
    {"Normal", SW_SHOWNORMAL, normal},
    {"Minimized", SW_SHOWMINIMIZED, iconic},
    {"Maximized", SW_SHOWMAXIMIZED, maximized},
};

INSTANTIATE_TEST_SUITE_P(ShowCommands, StartTest, ::testing::ValuesIn(kShowCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// A press on the platform's window read while a launch waits (the user clicks again at once)
// belongs to what comes after that launch: until the platform takes it, the launched window
// that is active is still the one a "Stored" start places.
TEST_F(BackendTest, APressReadDuringALaunchCountsOnlyOnceThePlatformTakesIt) {
    Harness h(*session_);
    SurfaceDescription dock = surfaceRequest(Rect::fromSize(400, 300, 60, 40), "Launcher");
    dock.noActivate = true;  // as the dock: a press leaves the active window as it is
    showSurface(h, 20, dock);
    OtherPrograms& others = h.backend().otherPrograms();
    Launched started(session_->name(), true);
    others.applyStartState(started.pid(), SW_SHOWNORMAL);
    ASSERT_TRUE(others.waitForFirstWindow(started.pid(), h.backend().clock().now() + 3000,
                                          [&] { return started.ended(); }));
    const Window window = windowOf(x(), session_->root(), started.pid());
    ASSERT_EQ(e2e::activeWindow(x()), window);

    XTestFakeMotionEvent(x(), 0, 420, 320, CurrentTime);
    fakeButton(x(), 1);
    XSync(x(), False);
    Launched next(session_->name(), false);  // a second launch, whose wait reads the press
    int asks = 0;
    others.applyStartState(next.pid(), SW_SHOWNORMAL);
    others.waitForFirstWindow(next.pid(), h.backend().clock().now() + 3000,
                              [&] { return ++asks > 2; });
    std::optional<ForeignWindow> active = others.activeWindow();
    ASSERT_TRUE(active.has_value()) << "the launched window is still the active one";
    EXPECT_EQ(active->id, window);

    ASSERT_TRUE(h.next(EventKind::ButtonDown).has_value());
    EXPECT_FALSE(others.activeWindow().has_value())
        << "once the press is taken, the window active at it is the user's, never placed";
}

// Window managers that frame a client otherwise than openbox: fluxbox's frames are
// override-redirect, icewm's hold the client two levels down. The first window is found all
// the same, takes its start state, and the wait ends as soon as it is shown and, where the
// show command activates, active; it does not run to its deadline. (Whether it stays active
// is not asked: fluxbox may show a message of its own meanwhile, when it finds no program to
// draw its background with.)
TEST(X11BackendStart, ClientsFramedDeeperOrByOverrideRedirectFramesAreFound) {
    struct Manager {
        const char* name;
        std::vector<std::string> command;
    } managers[] = {{"fluxbox", {"/usr/bin/fluxbox", "-no-toolbar", "-no-slit"}},
                    {"icewm", {"/usr/bin/icewm"}}};
    for (const Manager& m : managers) {
        SCOPED_TRACE(m.name);
        e2e::XSession session({.windowManagerCommand = m.command});
        Display* d = session.display();
        Harness h(session);
        for (const StartCase& c : kShowCommands) {
            SCOPED_TRACE(c.name);
            Launched child(session.name(), true);
            h.backend().otherPrograms().applyStartState(child.pid(), c.showCmd);
            Millis deadline = h.backend().clock().now() + 3000;
            EXPECT_TRUE(h.backend().otherPrograms().waitForFirstWindow(
                child.pid(), deadline, [&] { return child.ended(); }));
            EXPECT_LT(h.backend().clock().now(), deadline) << "it returned when the window came";
            EXPECT_TRUE(e2e::eventually([&] {
                Window w = windowOf(d, session.root(), child.pid());
                return w != None && c.shows(d, w);
            }));
        }
    }
}

// A window that takes no focus (xclock's) is never made active by any window manager: the
// wait ends once it is shown, and for whoever started it, it is the active window, the one
// a "Stored" start places, until the desktop names another.
TEST_F(BackendTest, ALaunchedWindowThatTakesNoFocusCountsAsActive) {
    Harness h(*session_);
    Launched child(session_->name(), true, false, false);
    OtherPrograms& others = h.backend().otherPrograms();
    others.applyStartState(child.pid(), SW_SHOWNORMAL);
    Millis deadline = h.backend().clock().now() + 3000;
    EXPECT_TRUE(others.waitForFirstWindow(child.pid(), deadline, [&] { return child.ended(); }));
    EXPECT_LT(h.backend().clock().now(), deadline) << "it returned when the window came";
    std::optional<ForeignWindow> active = others.activeWindow();
    ASSERT_TRUE(active.has_value());
    EXPECT_EQ(active->id, windowOf(x(), session_->root(), child.pid()));

    e2e::OtherWindow next(x(), "Next", "next", {300, 200, 100, 80});
    ASSERT_TRUE(e2e::eventually([&] { return e2e::activeWindow(x()) == next.id(); }))
        << "openbox made the next window active";
    active = others.activeWindow();
    ASSERT_TRUE(active.has_value());
    EXPECT_EQ(active->id, next.id());
}

TEST_F(BackendTest, WaitForFirstWindowEndsWithTheProcess) {
    Harness h(*session_);
    Launched child(session_->name(), false);
    Millis deadline = h.backend().clock().now() + 5000;
    EXPECT_FALSE(h.backend().otherPrograms().waitForFirstWindow(child.pid(), deadline,
                                                                [&] { return child.ended(); }));
    EXPECT_LT(h.backend().clock().now(), deadline) << "it returned when the process ended";
}

// The display's window manager as EWMH has it announce itself: a window of its own that the
// root and the window itself name (_NET_SUPPORTING_WM_CHECK), made on `d`'s connection.
Window announceWindowManager(Display* d) {
    Window check = XCreateSimpleWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, 0);
    const Atom name = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    for (Window w : {DefaultRootWindow(d), check})
        XChangeProperty(d, w, name, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check), 1);
    const Atom supported = XInternAtom(d, "_NET_SUPPORTED", False);
    const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    XChangeProperty(d, DefaultRootWindow(d), supported, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&active), 1);
    XSync(d, False);
    return check;
}

// A window manager of the test's own, in a child process: it marks a top-level window mapped
// on the root as its own (WM_STATE) only `markAfter` ms later, as one that shows a client
// before it has finished taking it on, and makes active a window it is asked to once it is
// its own. With `namesAtMap` it names the window active as it maps, for 100 ms, and then no
// window, as mutter does with a window that takes no focus. It ends after five seconds.
class SlowManager {
  public:
    SlowManager(const std::string& display, int markAfter, bool namesAtMap = false) {
        pid_ = fork();
        if (pid_ != 0) return;
        Display* d = XOpenDisplay(display.c_str());
        if (!d) _exit(1);
        Window check = announceWindowManager(d);
        const Atom wmState = XInternAtom(d, "WM_STATE", False);
        const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
        auto name = [&](Window w) {
            XChangeProperty(d, DefaultRootWindow(d), active, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&w), 1);
            XFlush(d);
        };
        XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
        XSync(d, False);
        Window mapped = None;
        int mappedAt = -1;
        for (int waited = 0; waited < 5000; waited += 5) {
            while (XPending(d) > 0) {
                XEvent e{};
                XNextEvent(d, &e);
                if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(d) &&
                    e.xmap.window != check && mapped == None) {
                    mapped = e.xmap.window;
                    mappedAt = waited;
                    if (namesAtMap) name(mapped);
                }
                if (e.type == ClientMessage && e.xclient.message_type == active &&
                    !e2e::cardinalList(d, e.xclient.window, "WM_STATE").empty())
                    name(e.xclient.window);
            }
            if (namesAtMap && mappedAt >= 0 && waited == mappedAt + 100) name(None);
            if (mapped != None && waited >= markAfter &&
                e2e::cardinalList(d, mapped, "WM_STATE").empty()) {
                const long state[2] = {NormalState, None};
                XChangeProperty(d, mapped, wmState, wmState, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(state), 2);
                XFlush(d);
            }
            e2e::sleepMillis(5);
        }
        _exit(0);
    }
    ~SlowManager() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

  private:
    pid_t pid_;
};

// The launched window shows before the window manager has marked it as its own: the wait
// goes on, asks for the activation once it has, and ends with the window active.
TEST(X11BackendStart, AWindowShownBeforeTheWindowManagerMarksItIsStillMadeActive) {
    e2e::XSession session({.windowManager = false});
    Display* d = session.display();
    SlowManager manager(session.name(), 600);
    ASSERT_TRUE(e2e::eventually(
        [&] { return !e2e::cardinalList(d, session.root(), "_NET_SUPPORTING_WM_CHECK").empty(); }));
    Harness h(session);
    Launched child(session.name(), true);
    h.backend().otherPrograms().applyStartState(child.pid(), SW_SHOWNORMAL);
    EXPECT_TRUE(h.backend().otherPrograms().waitForFirstWindow(
        child.pid(), h.backend().clock().now() + 3000, [&] { return child.ended(); }));
    Window w = windowOf(d, session.root(), child.pid());
    EXPECT_NE(w, None);
    EXPECT_EQ(e2e::activeWindow(d), w) << "active when the wait ended";
}

// A window that takes no focus, named active by the window manager for a moment as it shows
// and then no window: for whoever started it, it is still the active one, also while it is
// not viewable yet (mutter names it before it has mapped it in its frame; unmapped here).
TEST(X11BackendStart, AWindowThatTakesNoFocusNamedActiveForAMomentStaysActive) {
    e2e::XSession session({.windowManager = false});
    Display* d = session.display();
    SlowManager manager(session.name(), 600, true);
    ASSERT_TRUE(e2e::eventually(
        [&] { return !e2e::cardinalList(d, session.root(), "_NET_SUPPORTING_WM_CHECK").empty(); }));
    Harness h(session);
    Launched child(session.name(), true, false, false);
    OtherPrograms& others = h.backend().otherPrograms();
    others.applyStartState(child.pid(), SW_SHOWNORMAL);
    EXPECT_TRUE(others.waitForFirstWindow(child.pid(), h.backend().clock().now() + 3000,
                                          [&] { return child.ended(); }));
    Window w = windowOf(d, session.root(), child.pid());
    ASSERT_TRUE(e2e::eventually([&] { return e2e::activeWindow(d) == None; }))
        << "the window manager names no window";
    XUnmapWindow(d, w);
    XSync(d, False);
    std::optional<ForeignWindow> active = others.activeWindow();
    ASSERT_TRUE(active.has_value());
    EXPECT_EQ(active->id, w);
}

// The wait lasts for the activation only where something would make the window active: a
// window manager that names _NET_ACTIVE_WINDOW among the requests it takes, and a show
// command that activates. Here the window carries WM_STATE itself and nothing answers a
// request, so only the wait that asks for activation runs to its deadline; every other ends
// with the window, where the launcher would otherwise wait out the whole time.
TEST(X11BackendStart, TheWaitIsForTheActivationOnlyWhereThereIsOne) {
    struct Case {
        const char* name;
        bool activationOnRequest;  // _NET_ACTIVE_WINDOW in the root's _NET_SUPPORTED
        int showCmd;
        bool waitsOut;
    } cases[] = {
        {"a window manager of the older kind", false, SW_SHOWNORMAL, false},
        {"hidden", true, SW_HIDE, false},
        {"minimized", true, SW_SHOWMINIMIZED, false},
        {"shown without activation", true, SW_SHOWNOACTIVATE, false},
        {"minimized without activation", true, SW_SHOWMINNOACTIVE, false},
        {"shown normally, which nothing makes active here", true, SW_SHOWNORMAL, true},
    };
    e2e::XSession session({.windowManager = false});
    Display* d = session.display();
    announceWindowManager(d);
    Harness h(session);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Atom supported = XInternAtom(d, "_NET_SUPPORTED", False);
        if (c.activationOnRequest) {
            const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
            XChangeProperty(d, session.root(), supported, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&active), 1);
        } else {
            XDeleteProperty(d, session.root(), supported);
        }
        XSync(d, False);
        Launched child(session.name(), true, true);
        h.backend().otherPrograms().applyStartState(child.pid(), c.showCmd);
        Millis deadline = h.backend().clock().now() + 3000;
        EXPECT_TRUE(h.backend().otherPrograms().waitForFirstWindow(child.pid(), deadline, [&] {
            return child.ended();
        })) << "the window came";
        if (c.waitsOut) {
            EXPECT_GE(h.backend().clock().now(), deadline) << "it waited for the activation";
        } else {
            EXPECT_LT(h.backend().clock().now(), deadline) << "it returned when the window came";
        }
    }
}

}  // namespace
}  // namespace e2e
