// What the X11 backend tells the window manager and hears from it: titles in the standard
// text style, the above state before and after mapping and past a late window manager, and
// a close from the window manager as a request.
// gtest and the platform first: Xlib's macros (None, Bool, Expose) would break them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "win16.h"
// clang-format off
#include "backend_harness.h"
#include "x_session.h"
#include <X11/Xutil.h>
// clang-format on

namespace e2e {
namespace {

using namespace win16;

struct TitleCase {
    const char* name;
    const char* title;     // UTF-8
    const char* encoding;  // of WM_NAME and WM_ICON_NAME
    const char* stored;    // their bytes; nullptr: not compared
};

class WmNameTest : public BackendTest, public ::testing::WithParamInterface<TitleCase> {};

// WM_NAME and WM_ICON_NAME as the ICCCM's standard text style has them: STRING while the title
// fits Latin-1, compound text beyond it.
TEST_P(WmNameTest, TitlesAreStoredInTheStandardTextStyle) {
    Harness h(*session_);
    const TitleCase& c = GetParam();
    Window w = showSurface(h, 1, surfaceRequest(Rect::fromSize(10, 10, 40, 40), "Named", c.title));
    ASSERT_NE(w, None);
    using Get = Status (*)(Display*, Window, XTextProperty*);
    for (Get get : {Get{XGetWMName}, Get{XGetWMIconName}}) {
        XTextProperty text{};
        ASSERT_TRUE(get(x(), w, &text));
        char* encoding = XGetAtomName(x(), text.encoding);
        EXPECT_STREQ(encoding, c.encoding);
        XFree(encoding);
        EXPECT_EQ(text.format, 8);
        std::string stored(reinterpret_cast<const char*>(text.value), text.nitems);
        if (c.stored) {
            EXPECT_EQ(stored, c.stored);
        }
        if (text.value) XFree(text.value);
    }
    EXPECT_EQ(e2e::windowName(x(), w), c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, WmNameTest,
    ::testing::Values(TitleCase{"Ascii", "Pellamor v1.0", "STRING", "Pellamor v1.0"},
                      TitleCase{"Empty", "", "STRING", ""},
                      TitleCase{"Tab", "a\tb", "STRING", "a\tb"},
                      TitleCase{"Latin1", "Dock \u00fc", "STRING", "Dock \xfc"},
                      TitleCase{"BeyondLatin1", "Dock \u20ac", "COMPOUND_TEXT", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackendTest, WindowManagerCloseArrivesAsCloseRequest) {
    Harness h(*session_);
    Window w = showSurface(h, 5, surfaceRequest(Rect::fromSize(50, 50, 80, 60), "Closer"));
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(x(), "_NET_CLOSE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[1] = 2;  // from a pager, as a user's request
    XSendEvent(x(), session_->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(x());
    std::optional<Event> close = h.next(EventKind::CloseRequest);
    ASSERT_TRUE(close.has_value());
    EXPECT_EQ(close->surface, 5u);
    EXPECT_TRUE(e2e::viewable(x(), w)) << "closing is the program's decision";
}

bool hasAbove(Display* d, Window w) {
    Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
    for (Atom a : e2e::atomList(d, w, "_NET_WM_STATE"))
        if (a == above) return true;
    return false;
}

TEST_F(BackendTest, TopmostSetsTheAboveStateBeforeAndAfterMapping) {
    Harness h(*session_);
    SurfaceDescription s = surfaceRequest(Rect::fromSize(300, 300, 50, 50), "Topmost");
    h.backend().createSurface(6, s);
    h.backend().setTopmost(6, true);
    Window w = reveal(h, 6, s);
    EXPECT_TRUE(e2e::eventually([&] { return hasAbove(x(), w); })) << "set before mapping";
    h.backend().setTopmost(6, false);
    h.pump(20);
    EXPECT_TRUE(e2e::eventually([&] { return !hasAbove(x(), w); })) << "cleared while mapped";
    h.backend().setTopmost(6, true);
    h.pump(20);
    EXPECT_TRUE(e2e::eventually([&] { return hasAbove(x(), w); })) << "set while mapped";

    h.backend().showSurface(6, false);
    EXPECT_TRUE(e2e::eventually([&] {
        h.pump(10);
        return !e2e::viewable(x(), w);
    }));
    h.backend().showSurface(6, true);
    EXPECT_TRUE(e2e::eventually([&] {
        h.pump(10);
        return e2e::viewable(x(), w) && hasAbove(x(), w);
    })) << "kept through hiding and showing again";
}

// A window manager running late may still be letting go of an earlier window that had the
// same id (the server gives a departed client's ids to the next one), and erase the state of
// ours before it takes ours on. Paused, it plays one; the test erases the state in its place,
// once the real one has let go of the windows of the tests before (none is on its list, and
// what it was sent before a probe is handled), which would do the same for real.
TEST_F(BackendTest, TopmostHoldsWhenALateWindowManagerErasedTheState) {
    ASSERT_TRUE(e2e::eventually(
        [&] { return e2e::cardinalList(x(), session_->root(), "_NET_CLIENT_LIST").empty(); }));
    ASSERT_TRUE(session_->waitForWindowManager());
    Harness h(*session_);
    SurfaceDescription s = surfaceRequest(Rect::fromSize(300, 300, 50, 50), "LateTopmost");
    h.backend().createSurface(7, s);
    h.backend().setTopmost(7, true);
    struct Resume {
        e2e::XSession& session;
        ~Resume() { session.pauseWindowManager(false); }
    } resume{*session_};
    session_->pauseWindowManager(true);
    h.backend().showSurface(7, true);
    Window w = None;
    ASSERT_TRUE(e2e::eventually([&] {
        h.pump(10);
        std::vector<Window> found = e2e::findByClass(x(), s.className);
        w = found.empty() ? None : found.front();
        return w != None && hasAbove(x(), w);
    })) << "the state is written before the map request";
    XDeleteProperty(x(), w, XInternAtom(x(), "_NET_WM_STATE", False));
    XSync(x(), False);
    session_->pauseWindowManager(false);
    EXPECT_TRUE(e2e::eventually([&] {
        h.pump(10);
        return e2e::viewable(x(), w) && hasAbove(x(), w);
    }));
}

}  // namespace
}  // namespace e2e
