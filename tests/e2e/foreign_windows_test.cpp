// Other programs' windows through the X11 backend: seen as foreign, with their owners; found
// by class and title, the topmost first; shown, raised, activated and hidden.
// gtest and the platform first: Xlib's macros (None, Bool, Expose) would break them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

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

TEST_F(BackendTest, OtherProgramsWindowsAreSeenAsForeign) {
    Harness h(*session_);
    Window other = XCreateSimpleWindow(x(), session_->root(), 10, 300, 50, 50, 0, 0, 0);
    Window dialog = XCreateSimpleWindow(x(), session_->root(), 20, 310, 30, 30, 0, 0, 0);
    XSetTransientForHint(x(), dialog, other);
    XMapWindow(x(), other);
    XSync(x(), False);
    EXPECT_TRUE(e2e::eventually([&] {
        std::optional<ForeignWindow> active = h.backend().otherPrograms().activeWindow();
        return active && active->id == other;
    })) << "the window manager activates the new window";
    std::optional<ForeignWindow> owner = h.backend().otherPrograms().parentOf({dialog});
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(owner->id, other);
    EXPECT_FALSE(h.backend().otherPrograms().parentOf({other}).has_value());

    Window ours = showSurface(h, 17, surfaceRequest(Rect::fromSize(200, 300, 50, 50), "Ours"));
    XSetInputFocus(x(), ours, RevertToParent, CurrentTime);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = ours;
    e.xclient.message_type = XInternAtom(x(), "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // a pager's request, which the window manager follows
    XSendEvent(x(), session_->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(x());
    EXPECT_TRUE(e2e::eventually([&] { return !h.backend().otherPrograms().activeWindow(); }))
        << "our own active window is no foreign one";
    XDestroyWindow(x(), dialog);
    XDestroyWindow(x(), other);
    XSync(x(), False);
}

struct FindCase {
    const char* name;
    const char* cls;    // nullptr: any
    const char* title;  // nullptr: any
    int found;          // 0 none, 1 the mapped window, 2 the withdrawn one
};

class FindForeignTest : public BackendTest, public ::testing::WithParamInterface<FindCase> {};

// Two other programs' windows, one framed by the window manager and one never mapped, beside
// a surface of ours with the same class and title, which FindWindow finds on its own.
TEST_P(FindForeignTest, FindsOtherProgramsClientsByClassAndTitle) {
    Harness h(*session_);
    e2e::OtherWindow shown(x(), "Pellamor v1.0", "Pellamor v1.0", {50, 50, 80, 60});
    e2e::OtherWindow withdrawn(x(), "Notes", "Caf\u00e9", {50, 150, 80, 60}, false);
    ASSERT_TRUE(e2e::eventually([&] { return shown.managed(); })) << "openbox took it on";
    ASSERT_NE(showSurface(h, 18,
                          surfaceRequest(Rect::fromSize(300, 50, 40, 40), "Pellamor v1.0",
                                         "Pellamor v1.0")),
              None);
    const FindCase& c = GetParam();
    std::optional<ForeignWindow> found = h.backend().otherPrograms().findWindow(c.cls, c.title);
    Window want = c.found == 1 ? shown.id() : c.found == 2 ? withdrawn.id() : None;
    EXPECT_EQ(found ? static_cast<Window>(found->id) : None, want);
}

INSTANTIATE_TEST_SUITE_P(
    Foreign, FindForeignTest,
    ::testing::Values(FindCase{"ClassAndTitle", "Pellamor v1.0", "Pellamor v1.0", 1},
                      FindCase{"ClassInAnyCase", "PELLAMOR V1.0", "Pellamor v1.0", 1},
                      FindCase{"TitleIsExact", "Pellamor v1.0", "pellamor v1.0", 0},
                      FindCase{"AnyTitle", "notes", nullptr, 2},
                      FindCase{"AnyClassUtf8Title", nullptr, "Caf\u00e9", 2},
                      FindCase{"NoSuchClass", "Nothing", nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A client whose _NET_WM_NAME is not UTF-8 text, as the desktop's rules want it, is found by
// its old-style title instead.
TEST_F(BackendTest, FindWindowFallsBackToTheOldTitleWhenTheNewOneIsOfAnotherType) {
    Harness h(*session_);
    Window old = XCreateSimpleWindow(x(), session_->root(), 60, 60, 40, 40, 0, 0, 0);
    XClassHint hint{const_cast<char*>("oldstyle"), const_cast<char*>("OldStyle")};
    XSetClassHint(x(), old, &hint);
    XStoreName(x(), old, "Old Style");
    const char wrong[] = "Not this";
    XChangeProperty(x(), old, XInternAtom(x(), "_NET_WM_NAME", False), XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(wrong),
                    sizeof wrong - 1);
    XSync(x(), False);
    std::optional<ForeignWindow> found =
        h.backend().otherPrograms().findWindow(nullptr, "Old Style");
    EXPECT_EQ(found ? static_cast<Window>(found->id) : None, old);
    std::optional<ForeignWindow> empty = h.backend().otherPrograms().findWindow(nullptr, "");
    EXPECT_FALSE(empty && empty->id == old) << "the misfiled new title is no empty title";
    XDestroyWindow(x(), old);
    XSync(x(), False);
}

// Of two framed windows of one class the one higher in the stack is found, and the other once
// it is raised above.
TEST_F(BackendTest, FindWindowTakesTheTopmostOfTwoClients) {
    Harness h(*session_);
    e2e::OtherWindow lower(x(), "Twin", "lower", {100, 100, 80, 80});
    e2e::OtherWindow upper(x(), "Twin", "upper", {120, 120, 80, 80});
    auto onTop = [&](Window w) {
        return e2e::stackingOrder(x(), {lower.id(), upper.id()}).front() == w;
    };
    ASSERT_TRUE(
        e2e::eventually([&] { return lower.managed() && upper.managed() && onTop(upper.id()); }));
    auto found = [&] {
        std::optional<ForeignWindow> w = h.backend().otherPrograms().findWindow("twin", nullptr);
        return w ? static_cast<Window>(w->id) : None;
    };
    EXPECT_EQ(found(), upper.id());

    ASSERT_TRUE(h.backend().otherPrograms().showWindow(ForeignWindow{lower.id()}, 5));
    ASSERT_TRUE(e2e::eventually([&] { return onTop(lower.id()); })) << "raised";
    EXPECT_EQ(found(), lower.id());
}

// Another program opens and closes windows as fast as it can, framed ones and bare trees of
// them, while FindWindow walks the desktop: the windows that go during a walk are passed over,
// with no X error left untaken, and the window that stays is found every time.
TEST_F(BackendTest, FindWindowPassesOverWindowsThatGoDuringTheWalk) {
    Harness h(*session_);
    e2e::OtherWindow steady(x(), "Steady", "steady", {300, 300, 60, 60});
    ASSERT_TRUE(e2e::eventually([&] { return steady.managed(); })) << "openbox took it on";
    const pid_t churn = fork();
    if (churn == 0) {
        Display* d = XOpenDisplay(session_->name().c_str());
        if (!d) _exit(1);
        for (unsigned n = 0;; ++n) {
            Window top = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 30, 30, 0, 0, 0);
            Window inner = XCreateSimpleWindow(d, top, 0, 0, 20, 20, 0, 0, 0);
            XCreateSimpleWindow(d, inner, 0, 0, 10, 10, 0, 0, 0);
            if (n % 2) {  // framed by the window manager, then its frame goes with it
                XClassHint hint{const_cast<char*>("churn"), const_cast<char*>("Churn")};
                XSetClassHint(d, top, &hint);
            }
            XMapSubwindows(d, top);
            XMapWindow(d, top);
            XSync(d, False);
            XDestroyWindow(d, top);
            XSync(d, False);
        }
    }
    ASSERT_GT(churn, 0);
    int missed = 0;
    for (int walk = 0; walk < 300; ++walk) {
        std::optional<ForeignWindow> found =
            h.backend().otherPrograms().findWindow("Steady", "steady");
        if (!found || found->id != steady.id()) ++missed;
    }
    const bool churning = waitpid(churn, nullptr, WNOHANG) == 0;
    kill(churn, SIGKILL);
    waitpid(churn, nullptr, 0);
    EXPECT_TRUE(churning) << "the other program kept opening windows throughout";
    EXPECT_EQ(missed, 0) << "of 300 walks";
}

// Showing another program's window brings it up from under a cover, from iconic, from
// withdrawn; hiding withdraws it. The result says whether it was visible.
TEST_F(BackendTest, ShowingAForeignWindowRaisesAndActivatesIt) {
    Harness h(*session_);
    e2e::OtherWindow target(x(), "Target", "target", {100, 100, 80, 80});
    ASSERT_TRUE(
        e2e::eventually([&] { return target.managed() && e2e::viewable(x(), target.id()); }));
    e2e::OtherWindow cover(x(), "Cover", "cover", {90, 90, 120, 120});
    ASSERT_TRUE(e2e::eventually([&] {
        return e2e::viewable(x(), cover.id()) &&
               e2e::stackingOrder(x(), {target.id(), cover.id()}).front() == cover.id();
    })) << "the cover lies on top";
    std::optional<ForeignWindow> found = h.backend().otherPrograms().findWindow("Target", nullptr);
    ASSERT_TRUE(found.has_value());

    EXPECT_TRUE(h.backend().otherPrograms().showWindow(*found, 5));
    EXPECT_TRUE(e2e::eventually([&] {
        return e2e::stackingOrder(x(), {target.id(), cover.id()}).front() == target.id() &&
               e2e::activeWindow(x()) == target.id();
    })) << "raised and active";

    XIconifyWindow(x(), target.id(), DefaultScreen(x()));
    XSync(x(), False);
    ASSERT_TRUE(e2e::eventually([&] { return !e2e::viewable(x(), target.id()); }));
    EXPECT_FALSE(h.backend().otherPrograms().showWindow(*found, 5)) << "it was iconic";
    EXPECT_TRUE(e2e::eventually([&] { return e2e::viewable(x(), target.id()); }));

    EXPECT_TRUE(h.backend().otherPrograms().showWindow(*found, 0));
    EXPECT_TRUE(e2e::eventually([&] { return !e2e::viewable(x(), target.id()); })) << "hidden";
    EXPECT_FALSE(h.backend().otherPrograms().showWindow(*found, 5));
    EXPECT_TRUE(e2e::eventually([&] {
        return e2e::viewable(x(), target.id()) && e2e::activeWindow(x()) == target.id();
    })) << "shown again from withdrawn";
    EXPECT_FALSE(h.backend().otherPrograms().showWindow(ForeignWindow{0}, 5)) << "no window";
}

// The server's time now, as a property change on a window of `d`'s tells it.
Time serverTime(Display* d, Window own) {
    XSelectInput(d, own, PropertyChangeMask);
    XChangeProperty(d, own, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("t"), 1);
    XEvent e{};
    XWindowEvent(d, own, PropertyChangeMask, &e);
    return e.xproperty.time;
}

// The request to activate another program's window carries the time of the user's press on
// ours that led to it, as window managers that keep windows from stealing the focus (mutter,
// metacity) need to honour it; a request without one they take for a faulty client's.
TEST_F(BackendTest, ActivatingAForeignWindowCarriesTheTimeOfTheUsersPress) {
    Harness h(*session_);
    showSurface(h, 19, surfaceRequest(Rect::fromSize(300, 300, 60, 40), "Presser"));
    e2e::OtherWindow target(x(), "Target", "target", {100, 100, 80, 80});
    ASSERT_TRUE(e2e::eventually([&] { return target.managed(); }));
    Display* listener = XOpenDisplay(session_->name().c_str());
    ASSERT_NE(listener, nullptr);
    Window own = XCreateSimpleWindow(listener, DefaultRootWindow(listener), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(listener, DefaultRootWindow(listener), SubstructureNotifyMask);
    Time before = serverTime(listener, own);

    XTestFakeMotionEvent(x(), 0, 320, 320, CurrentTime);
    fakeButton(x(), 1);
    ASSERT_TRUE(h.next(EventKind::ButtonDown).has_value());
    std::optional<ForeignWindow> found = h.backend().otherPrograms().findWindow("Target", nullptr);
    ASSERT_TRUE(found.has_value());
    h.backend().otherPrograms().showWindow(*found, SW_SHOWNORMAL);

    const Atom activeWindow = XInternAtom(listener, "_NET_ACTIVE_WINDOW", False);
    std::optional<long> stamp;
    ASSERT_TRUE(e2e::eventually([&] {
        while (XPending(listener) > 0) {
            XEvent e{};
            XNextEvent(listener, &e);
            if (e.type == ClientMessage && e.xclient.message_type == activeWindow &&
                e.xclient.window == target.id())
                stamp = e.xclient.data.l[1];
        }
        return stamp.has_value();
    })) << "the request went to the window manager";
    EXPECT_NE(*stamp, static_cast<long>(CurrentTime));
    EXPECT_GE(static_cast<Time>(*stamp), before) << "the press's time, not an older one";
    XCloseDisplay(listener);
}

}  // namespace
}  // namespace e2e
