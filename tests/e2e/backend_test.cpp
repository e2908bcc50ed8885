// The X11 backend alone, on a private Xvfb with openbox, driven through XTest and inspected
// from a second connection.
// gtest and the platform first: Xlib's macros (None, Bool, Expose) would break them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "core/settings.h"
#include "unexpected_x_errors.h"
#include "win16.h"
#include "x11_backend.h"
// clang-format off
#include "session_backend.h"
#include "x_session.h"
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>
// clang-format on
#undef Expose  // the X event's name; the tests mean EventKind::Expose

namespace {

using namespace win16;
using e2e::Geometry;

// A backend on the session's display, and what a test needs to wait for its events.
class Harness {
  public:
    explicit Harness(const e2e::XSession& session) : backend_(e2e::openBackend(session)) {}
    Backend& backend() { return *backend_; }

    // The first event that satisfies `match` within `millis`; others are dropped.
    std::optional<Event> next(const std::function<bool(const Event&)>& match, int millis = 3000,
                              int signalFd = -1) {
        // The deadline is worked out once, before the loop, so events that do not match cannot
        // lengthen the wait. Because those events are gone for good, a test must wait for its
        // events in the order they arrive: asking for a release first would throw away the press
        // before it.
        Millis deadline = backend_->clock().now() + millis;
        while (std::optional<Event> e = backend_->waitEvent(deadline, signalFd))
            if (match(*e)) return e;
        return std::nullopt;
    }
    std::optional<Event> next(EventKind kind, int millis = 3000) {
        // The capture is by value, so the predicate does not depend on this call's parameter
        // staying alive. No signal descriptor is passed on, so the -1 default applies and this
        // form waits without one.
        return next([kind](const Event& e) { return e.kind == kind; }, millis);
    }
    // Lets the backend handle whatever arrives within `millis`.
    void pump(int millis) {
        // The predicate refuses each event, so the loop in next() runs on until waitEvent gives
        // nothing at the deadline. Whatever arrives meanwhile is dropped, so a test must not pump
        // between causing an event and waiting for it.
        next([](const Event&) { return false; }, millis);
    }

  private:
    // Members are built in the order of their declaration and destroyed in reverse. The error
    // check is therefore in place before the backend opens its connection and outlives it, so X
    // errors raised while the backend closes down are still within its span.
    e2e::NoUnexpectedXErrors checked_;
    std::unique_ptr<Backend> backend_;
};

SurfaceSpec surfaceRequest(const Rect& frame, const std::string& cls,
                           const std::string& title = "t") {
    // Fields other than these three keep the defaults of SurfaceSpec. The class name is how the
    // tests find the window again from their own connection, so two surfaces alive at once in a
    // test need different class names if reveal() is to pick the right one.
    SurfaceSpec s;
    s.frame = frame;
    s.className = cls;
    s.title = title;
    return s;
}

// Fixture of the suites that share one X server and one openbox. The session starts before a
// suite's first test and ends after its last, so windows, properties and keyboard settings a test
// leaves on the server are still there for the next test of that suite. Each test opens its own
// Harness, and x() is the second connection, used to inspect and to fake input.
class BackendTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_.start(); }
    static void TearDownTestSuite() { session_.reset(); }
    void SetUp() override { SESSION_OR_FAIL(session_); }
    Display* x() { return session_->display(); }

    // Creates, paints and shows a surface, and waits until the server shows it.
    Window showSurface(Harness& h, SurfaceId id, const SurfaceSpec& s, Pixel fill = 0x123456) {
        h.backend().createSurface(id, s);
        // The surface must exist before reveal() shows it. Tests that have something to set
        // between creating and mapping, such as the topmost state, call createSurface themselves
        // and then reveal().
        return reveal(h, id, s, fill);
    }
    // Shows and paints a surface already created, and waits until the server shows it.
    Window reveal(Harness& h, SurfaceId id, const SurfaceSpec& s, Pixel fill = 0x123456) {
        // The bitmap has the size of the frame, so presenting its whole bounds fills the surface
        // with one colour.
        Bitmap fb(s.frame.width(), s.frame.height(), fill);
        h.backend().showSurface(id, true);
        Window w = None;
        bool shown = e2e::eventually([&] {
            // Backend and test run on one thread, so the backend handles its events only while it
            // is pumped. Without this the poll would watch a window whose backend does not react
            // to the window manager.
            h.pump(10);
            std::vector<Window> found = e2e::findByClass(x(), s.className);
            w = found.empty() ? None : found.front();
            return w != None && e2e::viewable(x(), w);
        });
        // A function that returns a value cannot use the ASSERT macros, so a failure is recorded
        // here and w is still returned, possibly None. Tests that go on to use the window check it
        // themselves.
        EXPECT_TRUE(shown) << s.className;
        // Painting waits until the window is viewable, because the X server discards drawing into
        // a window that is not.
        h.backend().present(id, fb, fb.bounds());
        h.pump(100);  // the map notification, and a correction of the placement if one is due
        return w;
    }

    // Static, since SetUpTestSuite and TearDownTestSuite are static too. The suites derived from
    // this class use this same object one after the other, each starting it anew.
    static e2e::SuiteSession session_;
};

e2e::SuiteSession BackendTest::session_;

TEST(X11BackendOpen, MissingDisplayFailsWithItsName) {
    // No server is expected under this number, so opening must fail. The display is taken from the
    // environment here, and the name in the error text shows that the value set on this line was
    // the one used. The variable stays changed for the rest of the process.
    setenv("DISPLAY", ":9999", 1);
    std::string error;
    EXPECT_EQ(createX11Backend({}, error), nullptr);
    EXPECT_EQ(error, "cannot open X display \":9999\"");
}

TEST_F(BackendTest, ReportsScreenAndCanonicalDisplay) {
    // The screen suffix is added on purpose: with a session called \":5\" the variable reads
    // \":5.0\", and displayId() must still answer \":5\". Two spellings of one display thus give
    // one id.
    setenv("DISPLAY", (session_->name() + ".0").c_str(), 1);
    std::string error;
    // Declared before the backend so that it is destroyed after it, the same order that Harness
    // keeps for its members.
    e2e::NoUnexpectedXErrors checked;
    std::unique_ptr<Backend> b = createX11Backend({}, error);
    ASSERT_NE(b, nullptr) << error;
    EXPECT_EQ(b->name(), "x11");
    EXPECT_EQ(b->displayId(), session_->name());
    EXPECT_EQ(b->screenSize(), (Size{640, 480}));
}

// The dock's frames on a 640 x 480 screen reach past the right and bottom edges.
struct Placement {
    const char* name;
    Rect frame;
};

// Joins the shared session with a parameter. As a suite of its own it also gets a session of its
// own, not the one of the plain BackendTest tests.
class PlacementTest : public BackendTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(PlacementTest, UndecoratedSurfaceMapsExactlyAtItsFrame) {
    Harness h(*session_);
    const Rect& f = GetParam().frame;
    std::string cls = std::string("Placement") + GetParam().name;
    Window w = showSurface(h, 1, surfaceRequest(f, cls, "Dock \u00fc"));
    ASSERT_NE(w, None);
    Geometry want{f.left, f.top, f.width(), f.height()};
    // The result is ignored on purpose. The wait only gives the window manager time to settle, and
    // the comparisons below then report the actual geometry when it is wrong.
    e2e::eventually([&] { return e2e::frameGeometry(x(), w) == want; });
    // Two measures of the same window: its own place on the root, and that of the outermost window
    // around it. A decoration would make the second larger than the first, so both must equal the
    // requested frame.
    EXPECT_EQ(e2e::rootGeometry(x(), w), want);
    EXPECT_EQ(e2e::frameGeometry(x(), w), want) << "the window manager added a frame";
    EXPECT_EQ(e2e::windowName(x(), w), "Dock \u00fc");
    EXPECT_EQ(e2e::wmName(x(), w), "Dock \xfc");  // Latin-1 in WM_NAME
    std::vector<long> motif = e2e::cardinalList(x(), w, "_MOTIF_WM_HINTS");
    // Checked first because the lines below read items 0 and 2 of the list.
    ASSERT_GE(motif.size(), 3u);
    EXPECT_EQ(motif[0] & 2, 2);  // the decorations field counts
    EXPECT_EQ(motif[2], 0);      // and asks for none
}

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
    // Both getters have the same signature, so one loop checks both properties. Each turn asks the
    // server again and gets its own allocated text and atom name, which Xlib leaves to the caller
    // to free with XFree.
    for (Get get : {Get{XGetWMName}, Get{XGetWMIconName}}) {
        XTextProperty text{};
        ASSERT_TRUE(get(x(), w, &text));
        char* encoding = XGetAtomName(x(), text.encoding);
        EXPECT_STREQ(encoding, c.encoding);
        XFree(encoding);
        EXPECT_EQ(text.format, 8);
        // The length comes from nitems and not from a terminating zero, so the comparison covers
        // the stored bytes exactly.
        std::string stored(reinterpret_cast<const char*>(text.value), text.nitems);
        if (c.stored) {
            EXPECT_EQ(stored, c.stored);
        }
        if (text.value) XFree(text.value);
    }
    EXPECT_EQ(e2e::windowName(x(), w), c.title);
}

// The first four titles stay within Latin-1, whose last character is U+00FF, and tab is among the
// control characters STRING allows. The euro sign, U+20AC, lies beyond it and needs compound text.
// Its bytes are left uncompared, and the check of the UTF-8 name after the loop still proves that
// the title arrived whole.
INSTANTIATE_TEST_SUITE_P(
    Titles, WmNameTest,
    ::testing::Values(TitleCase{"Ascii", "Pellamor v1.0", "STRING", "Pellamor v1.0"},
                      TitleCase{"Empty", "", "STRING", ""},
                      TitleCase{"Tab", "a\tb", "STRING", "a\tb"},
                      TitleCase{"Latin1", "Dock \u00fc", "STRING", "Dock \xfc"},
                      TitleCase{"BeyondLatin1", "Dock \u20ac", "COMPOUND_TEXT", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The numbers reach past the 640 x 480 screen by 2 pixels: 602 + 40 = 642 at the right, 442 + 40 =
// 482 at the bottom. A window manager that pulled windows back onto the screen would shift them,
// and the exact comparison would show it.
INSTANTIATE_TEST_SUITE_P(Dock, PlacementTest,
                         ::testing::Values(Placement{"Right", Rect::fromSize(602, 0, 40, 482)},
                                           Placement{"Bottom", Rect::fromSize(0, 442, 642, 40)},
                                           Placement{"Left", Rect::fromSize(0, 0, 40, 482)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackendTest, MoveKeepsTheNewFrameExactly) {
    Harness h(*session_);
    Window w = showSurface(h, 1, surfaceRequest(Rect::fromSize(602, 0, 40, 482), "Mover"));
    h.backend().moveSurface(1, Rect::fromSize(0, 442, 642, 40));
    // The kind alone is not enough, since a Configured event may still report an earlier place.
    // Matching the rectangle as well waits for the one that confirms the move.
    std::optional<Event> e = h.next([](const Event& e) {
        return e.kind == EventKind::Configured && e.rect == Rect::fromSize(0, 442, 642, 40);
    });
    EXPECT_TRUE(e.has_value());
    EXPECT_EQ(e2e::frameGeometry(x(), w), (Geometry{0, 442, 642, 40}));
}

// A window manager that puts every new window at the screen's corner: the surface must move
// itself back to where it asked to be.
TEST(X11BackendPlacement, MovesBackWhenTheWindowManagerPutsItElsewhere) {
    // Only one client at a time may redirect the root's children, so the session starts without a
    // window manager and the test's own connection takes the role.
    e2e::XSession session({.windowManager = false});
    Display* wm = session.display();
    XSelectInput(wm, session.root(), SubstructureRedirectMask);
    // The redirection must be in force on the server before the backend maps anything; otherwise
    // the map would go through directly and no MapRequest would come.
    XSync(wm, False);
    Harness h(session);
    Rect frame = Rect::fromSize(602, 0, 40, 482);
    h.backend().createSurface(1, surfaceRequest(frame, "Misplaced"));
    h.backend().showSurface(1, true);
    bool misplaced = false;
    // One round as window manager. A map request is answered by moving the window to the corner
    // and then mapping it, which is the misplacement under test. Configure requests are granted as
    // asked, because under redirection a client's own move has no effect until the window manager
    // carries it out. Without that branch the surface could not move back.
    auto serve = [&] {
        while (XPending(wm) > 0) {
            XEvent e;
            XNextEvent(wm, &e);
            if (e.type == MapRequest) {
                XMoveWindow(wm, e.xmaprequest.window, 0, 0);
                XMapWindow(wm, e.xmaprequest.window);
                misplaced = true;
            } else if (e.type == ConfigureRequest) {
                const XConfigureRequestEvent& r = e.xconfigurerequest;
                // The fields follow the order of XWindowChanges: place, size, border, sibling,
                // stacking mode. value_mask limits the call to what the client really asked for,
                // so the unrequested values copied here do no harm.
                XWindowChanges c{r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
                XConfigureWindow(wm, r.window, static_cast<unsigned>(r.value_mask), &c);
            }
        }
        XSync(wm, False);
    };
    std::vector<Window> found;
    // Serving and pumping alternate because both sides run on this one thread, and each needs the
    // other's answer to get further.
    bool placed = e2e::eventually([&] {
        serve();
        h.pump(10);
        found = e2e::findByClass(wm, "Misplaced");
        // The surface is created at 602, 0, so its geometry could match before it was ever mapped.
        // Requiring misplaced first makes sure that the match is a return from the corner.
        return misplaced && !found.empty() &&
               e2e::rootGeometry(wm, found[0]) == Geometry{602, 0, 40, 482};
    });
    EXPECT_TRUE(misplaced);
    EXPECT_TRUE(placed);
}

struct PresentCase {
    const char* name;
    int depth;
};

// Not built on BackendTest, because the depth belongs to the server: each case needs an Xvfb of
// its own.
class PresentTest : public ::testing::TestWithParam<PresentCase> {};

// Presenting only a dirty rectangle changes exactly that rectangle, at its own place.
TEST_P(PresentTest, PresentedPixelsReadBack) {
    e2e::XSession session({.depth = GetParam().depth, .windowManager = false});
    Harness h(session);
    Rect frame = Rect::fromSize(10, 20, 60, 50);
    h.backend().createSurface(7, surfaceRequest(frame, "Presenter"));
    h.backend().showSurface(7, true);
    std::vector<Window> found;
    ASSERT_TRUE(e2e::eventually([&] {
        h.pump(10);
        found = e2e::findByClass(session.display(), "Presenter");
        return !found.empty() && e2e::viewable(session.display(), found[0]);
    }));
    // White is presented over the whole surface first and is what must remain outside the dirty
    // rectangle later.
    Bitmap fb(60, 50, rgb(255, 255, 255));
    h.backend().present(7, fb, fb.bounds());
    // The whole bitmap gets a pattern, not just the dirty part, so presenting too much would show.
    // Each position has its own colour and no channel overflows: the largest values are 59 * 4 =
    // 236 and 49 * 5 = 245.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x) fb.set(x, y, rgb(x * 4, y * 5, 128));
    // Columns 5 to 24 and rows 7 to 17. The offset differs between the axes and is not zero, so a
    // copy that took its source from the bitmap's corner or swapped x and y would give wrong
    // pixels.
    Rect dirty = Rect::fromSize(5, 7, 20, 11);
    h.backend().present(7, fb, dirty);
    h.pump(20);

    std::vector<unsigned long> pixels = e2e::readPixels(session.display(), found[0], 0, 0, 60, 50);
    ASSERT_EQ(pixels.size(), 60u * 50u);
    Visual* visual = DefaultVisual(session.display(), 0);
    // Turns a 0xRRGGBB colour into the value the server should hold. At depth 24 that is the
    // number itself. At depth 16 each channel is scaled with rounding to 5, 6 and 5 bits: for the
    // pixel at 5,7 the colour 20,35,128 becomes 2, 9 and 16, packed as 2 << 11 | 9 << 5 | 16 =
    // 0x1130. The mask check confirms that red lies in the top five bits, which this packing
    // relies on.
    auto expected = [&](Pixel p) -> unsigned long {
        if (GetParam().depth == 24) return p;
        unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        EXPECT_EQ(visual->red_mask, 0xF800u);
        return (((r * 31 + 127) / 255) << 11) | (((g * 63 + 127) / 255) << 5) |
               ((b * 31 + 127) / 255);
    };
    int wrong = 0;
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 60; ++x) {
            Pixel want = dirty.contains({x, y}) ? fb.at(x, y) : rgb(255, 255, 255);
            // The counter rises only for a mismatch, since the comparison comes first. The first
            // five wrong pixels are named, the others just counted, so that a broken copy does not
            // print up to 3000 failures.
            if (pixels[static_cast<std::size_t>(y * 60 + x)] != expected(want) && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y;
        }
    }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, PresentTest,
                         ::testing::Values(PresentCase{"TrueColor24", 24},
                                           PresentCase{"TrueColor16", 16}),
                         [](const auto& info) { return std::string(info.param.name); });

// Press and release happen wherever the pointer is at that moment, so the caller moves it first.
// XFlush sends the requests without waiting for the server; a test that needs them handled calls
// XSync.
void fakeButton(Display* d, unsigned button) {
    XTestFakeButtonEvent(d, button, True, CurrentTime);
    XTestFakeButtonEvent(d, button, False, CurrentTime);
    XFlush(d);
}

TEST_F(BackendTest, ClicksArriveWithRootPointsAndWheelIsIgnored) {
    Harness h(*session_);
    showSurface(h, 3, surfaceRequest(Rect::fromSize(100, 100, 80, 60), "Clicker"));
    XTestFakeMotionEvent(x(), 0, 130, 125, CurrentTime);
    // The wheel goes first. The predicate below accepts any button, so a wheel click that got
    // through would be the first event taken and fail the comparison with button 1.
    fakeButton(x(), 4);  // wheel
    fakeButton(x(), 1);
    fakeButton(x(), 3);
    auto button = [](const Event& e) {
        return e.kind == EventKind::ButtonDown || e.kind == EventKind::ButtonUp;
    };
    struct Want {
        EventKind kind;
        int button;
    };
    for (Want want : {Want{EventKind::ButtonDown, 1}, Want{EventKind::ButtonUp, 1},
                      Want{EventKind::ButtonDown, 3}, Want{EventKind::ButtonUp, 3}}) {
        std::optional<Event> e = h.next(button);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->kind, want.kind);
        EXPECT_EQ(e->button, want.button);
        EXPECT_EQ(e->surface, 3u);
        // The point is on the screen, not in the window: the surface starts at 100,100, so a
        // window-relative point would have been 30,25.
        EXPECT_EQ(e->point, (Point{130, 125}));
    }
}

TEST_F(BackendTest, KeysArriveAsVirtualKeysWithText) {
    Harness h(*session_);
    Window w = showSurface(h, 4, surfaceRequest(Rect::fromSize(100, 100, 80, 60), "Typist"));
    // XTest keys go to the window with the input focus, so it is set directly here and synced
    // before the first key. No pointer or window manager is involved.
    XSetInputFocus(x(), w, RevertToParent, CurrentTime);
    XSync(x(), False);
    struct Case {
        KeySym sym;
        bool shift;
        unsigned key;
        const char* text;
    };
    // The key stays the same whether or not Shift is held, and only the text changes: XK_a gives
    // 'A' with \"a\" or with \"A\". Keys that produce no character, such as Left and Delete, must
    // come with empty text.
    const Case cases[] = {
        {XK_a, false, 'A', "a"},
        {XK_a, true, 'A', "A"},
        {XK_7, false, '7', "7"},
        {XK_Return, false, VK_RETURN, "\r"},
        {XK_Escape, false, VK_ESCAPE, "\x1b"},
        {XK_Left, false, VK_LEFT, ""},
        {XK_Delete, false, VK_DELETE, ""},
        {XK_BackSpace, false, VK_BACK, "\b"},
        {XK_backslash, false, 0xDC, "\\"},
    };
    KeyCode shift = XKeysymToKeycode(x(), XK_Shift_L);
    for (const Case& c : cases) {
        KeyCode code = XKeysymToKeycode(x(), c.sym);
        // XKeysymToKeycode returns 0 when no key carries the symbol, and faking that code would
        // send no usable key.
        ASSERT_NE(code, 0);
        if (c.shift) XTestFakeKeyEvent(x(), shift, True, CurrentTime);
        XTestFakeKeyEvent(x(), code, True, CurrentTime);
        XTestFakeKeyEvent(x(), code, False, CurrentTime);
        if (c.shift) XTestFakeKeyEvent(x(), shift, False, CurrentTime);
        XFlush(x());
        // Matching on the key passes over events of the Shift key, which arrive around the tested
        // key in the shifted case.
        auto isKey = [&](const Event& e) { return e.key == c.key; };
        std::optional<Event> down =
            h.next([&](const Event& e) { return e.kind == EventKind::KeyDown && isKey(e); });
        ASSERT_TRUE(down.has_value()) << c.text;
        EXPECT_EQ(down->text, c.text);
        EXPECT_EQ(down->surface, 4u);
        std::optional<Event> up =
            h.next([&](const Event& e) { return e.kind == EventKind::KeyUp && isKey(e); });
        ASSERT_TRUE(up.has_value()) << c.text;
    }
}

// A held key repeats as further presses, with one release at the end, not a release and a
// press for every repeat.
TEST_F(BackendTest, HeldKeyRepeatsAsPressesOnly) {
    Harness h(*session_);
    Window w = showSurface(h, 14, surfaceRequest(Rect::fromSize(100, 100, 80, 60), "Repeater"));
    XSetInputFocus(x(), w, RevertToParent, CurrentTime);
    // Repeats start after 100 ms and follow every 20 ms. Held for the 400 ms below, the key has
    // time for about (400 - 100) / 20 = 15 repeats besides the first press; the test asks for just
    // 3 presses in total, so a slow machine still passes.
    XkbSetAutoRepeatRate(x(), XkbUseCoreKbd, 100, 20);
    KeyCode code = XKeysymToKeycode(x(), XK_b);
    XTestFakeKeyEvent(x(), code, True, CurrentTime);
    XSync(x(), False);
    int downs = 0, ups = 0;
    // Returning false keeps next() running for its full time, so the predicate serves as a counter
    // of every event in that span. A backend that passed on the release and press pairs of the
    // core protocol would raise ups above 1.
    auto count = [&](const Event& e) {
        if (e.key == 'B') (e.kind == EventKind::KeyDown ? downs : ups)++;
        return false;
    };
    h.next(count, 400);
    XTestFakeKeyEvent(x(), code, False, CurrentTime);
    XSync(x(), False);
    h.next(count, 100);
    EXPECT_GE(downs, 3);
    EXPECT_EQ(ups, 1);
}

TEST_F(BackendTest, WindowManagerCloseArrivesAsCloseRequest) {
    Harness h(*session_);
    Window w = showSurface(h, 5, surfaceRequest(Rect::fromSize(50, 50, 80, 60), "Closer"));
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(x(), "_NET_CLOSE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[1] = 2;  // from a pager, as a user's request
    // The message goes to the root with the substructure masks, the way EWMH requests reach the
    // window manager, which then asks the window itself to close. The backend sees only that
    // second step.
    XSendEvent(x(), session_->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(x());
    std::optional<Event> close = h.next(EventKind::CloseRequest);
    ASSERT_TRUE(close.has_value());
    EXPECT_EQ(close->surface, 5u);
    EXPECT_TRUE(e2e::viewable(x(), w)) << "closing is the program's decision";
}

struct DropCase {
    const char* name;
    // The types the source offers when it enters. The DropTest cases accept a drag when
    // text/uri-list is among them, whatever its place in the list.
    std::vector<std::string> types;
    std::string uris;
    std::vector<std::string> paths;  // empty: no drop arrives, and the drop is refused
};

class DropTest : public BackendTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTest, FilesDroppedOverXdndArriveAsPaths) {
    const DropCase& c = GetParam();
    Harness h(*session_);
    Window w = showSurface(h, 16, surfaceRequest(Rect::fromSize(300, 50, 40, 100), "DropTarget"));
    ASSERT_NE(w, None);
    EXPECT_FALSE(e2e::atomList(x(), w, "XdndAware").empty());
    e2e::XdndSource source(x(), w);
    // The protocol's order matters: enter with the types, position, then the target's status, the
    // drop, the request for the data, and finished at the end.
    source.enter(c.types);
    source.position(310, 70);
    std::vector<XClientMessageEvent> replies;
    std::optional<Event> drop;
    bool dropped = false;
    // Looks the message up afresh at each call. The pointer leads into replies, so it holds only
    // until the next push_back there.
    auto finished = [&] {
        for (const auto& r : replies)
            if (r.message_type == source.atom("XdndFinished")) return &r;
        return static_cast<const XClientMessageEvent*>(nullptr);
    };
    // Each round gives the backend up to 10 ms and then lets the source answer requests for the
    // data and collect what was sent back. Both are needed in turn, because the target cannot
    // finish before it has received the list from the source.
    e2e::eventually([&] {
        if (!drop) drop = h.next(EventKind::Drop, 10);
        for (const auto& r : source.serve(c.uris)) replies.push_back(r);
        bool statusSeen = !replies.empty();
        // The drop is sent once, and not before the first status, as a real source waits to hear
        // from its target.
        if (statusSeen && !dropped) {
            source.drop();
            dropped = true;
        }
        // The Drop event and the finished message can come in either order, so the loop waits for
        // both, or for the message alone where no drop is due.
        return finished() != nullptr && (drop || c.paths.empty());
    });
    ASSERT_FALSE(replies.empty());
    EXPECT_EQ(replies[0].message_type, source.atom("XdndStatus"));
    bool offered = std::find(c.types.begin(), c.types.end(), "text/uri-list") != c.types.end();
    // Bit 0 of this word is the target's yes or no. It can judge only the offered types at this
    // stage, so the OnlyRemoteFiles case is accepted while dragging and refused in the finished
    // message, once the list turns out to hold no local file.
    EXPECT_EQ(replies[0].data.l[1] & 1, offered ? 1 : 0) << "accepted while dragging";
    ASSERT_NE(finished(), nullptr);
    EXPECT_EQ(finished()->data.l[1] & 1, c.paths.empty() ? 0 : 1);
    if (c.paths.empty()) {
        EXPECT_FALSE(h.next(EventKind::Drop, 100).has_value());
        return;
    }
    ASSERT_TRUE(drop.has_value());
    EXPECT_EQ(drop->surface, 16u);
    EXPECT_EQ(drop->point, (Point{310, 70}));
    EXPECT_EQ(drop->paths, c.paths);
}

// The lists cover an escaped space, the host localhost counting as local, a comment line to skip,
// and lines ending in a bare line feed. Four types do not fit the enter message, which has room
// for three, so that case has to be read from the source's type list property.
INSTANTIATE_TEST_SUITE_P(
    Xdnd, DropTest,
    ::testing::Values(
        DropCase{"TwoFiles",
                 {"text/uri-list"},
                 "file:///tmp/a%20b.txt\r\nfile://localhost/usr/bin/ed\r\n",
                 {"/tmp/a b.txt", "/usr/bin/ed"}},
        DropCase{"ManyTypesOnTheList",
                 {"text/plain", "UTF8_STRING", "STRING", "text/uri-list"},
                 "# a comment\nfile:///etc/hosts\n",
                 {"/etc/hosts"}},
        DropCase{"NoFilesOffered", {"text/plain"}, "", {}},
        DropCase{"OnlyRemoteFiles", {"text/uri-list"}, "file://elsewhere/etc/hosts\r\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads the state from the window itself, so it reports what is on the server and not what the
// backend believes.
bool hasAbove(Display* d, Window w) {
    Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
    for (Atom a : e2e::atomList(d, w, "_NET_WM_STATE"))
        if (a == above) return true;
    return false;
}

TEST_F(BackendTest, TopmostSetsTheAboveStateBeforeAndAfterMapping) {
    Harness h(*session_);
    SurfaceSpec s = surfaceRequest(Rect::fromSize(300, 300, 50, 50), "Topmost");
    // Created and set topmost before it is shown, which is why showSurface() is not used here.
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

    // Under EWMH a window manager removes the state from a window that is withdrawn. The surface
    // must therefore bring it back on being shown again, without a new call of setTopmost.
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
    SurfaceSpec s = surfaceRequest(Rect::fromSize(300, 300, 50, 50), "LateTopmost");
    h.backend().createSurface(7, s);
    h.backend().setTopmost(7, true);
    // An ASSERT that fails returns from the test at once. This destructor then still wakes the
    // window manager, which would otherwise stay paused for the remaining tests of the shared
    // session. It also runs after the explicit resume below, when there is nothing left to wake.
    struct Resume {
        e2e::XSession& session;
        ~Resume() { session.pauseWindowManager(false); }
    } resume{*session_};
    session_->pauseWindowManager(true);
    h.backend().showSurface(7, true);
    Window w = None;
    // reveal() cannot serve here: it waits for a viewable window, and with the window manager
    // paused the map request stays unanswered. Since nobody else is running to write the state,
    // finding it proves that the backend did.
    ASSERT_TRUE(e2e::eventually([&] {
        h.pump(10);
        std::vector<Window> found = e2e::findByClass(x(), s.className);
        w = found.empty() ? None : found.front();
        return w != None && hasAbove(x(), w);
    })) << "the state is written before the map request";
    XDeleteProperty(x(), w, XInternAtom(x(), "_NET_WM_STATE", False));
    // The deletion must reach the server before the window manager wakes, or it could take the
    // window on with the state still in place.
    XSync(x(), False);
    session_->pauseWindowManager(false);
    EXPECT_TRUE(e2e::eventually([&] {
        h.pump(10);
        return e2e::viewable(x(), w) && hasAbove(x(), w);
    }));
}

TEST_F(BackendTest, GrabDeliversPointsOutsideTheWindow) {
    Harness h(*session_);
    showSurface(h, 8, surfaceRequest(Rect::fromSize(200, 200, 40, 40), "Grabber"));
    XTestFakeMotionEvent(x(), 0, 210, 210, CurrentTime);
    XFlush(x());
    // Takes in the move to 210,210 inside the surface, so that the grab begins with the pointer at
    // rest over its window.
    h.pump(50);
    h.backend().grabPointer(8);
    // 20,30 lies well outside the surface, which covers 200 to 240 on both axes. Without the grab
    // the move would not be reported to it.
    XTestFakeMotionEvent(x(), 0, 20, 30, CurrentTime);
    XFlush(x());
    std::optional<Event> e = h.next([](const Event& e) {
        return e.kind == EventKind::PointerMove && e.point == Point{20, 30};
    });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->surface, 8u);
    h.backend().ungrabPointer();
}

TEST_F(BackendTest, GrabRefusedOrBrokenGivesCaptureLost) {
    Harness h(*session_);
    Window w = showSurface(h, 9, surfaceRequest(Rect::fromSize(200, 200, 40, 40), "Loser"));
    // Refused: another client holds the pointer.
    XGrabPointer(x(), session_->root(), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                 None, CurrentTime);
    // The two grabs come from different connections, whose requests have no order between them.
    // Syncing here puts the test's grab in force before the backend asks for its own.
    XSync(x(), False);
    h.backend().grabPointer(9);
    std::optional<Event> refused = h.next(EventKind::CaptureLost, 5000);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->surface, 9u);
    XUngrabPointer(x(), CurrentTime);
    XSync(x(), False);

    // Broken: the window manager iconifies the window that holds the grab.
    h.backend().grabPointer(9);
    // Silence for 100 ms is taken as success, which makes sure that the CaptureLost further down
    // comes from breaking a working grab and not from another refusal.
    EXPECT_FALSE(h.next(EventKind::CaptureLost, 100).has_value()) << "the grab took";
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(x(), "WM_CHANGE_STATE", False);
    e.xclient.format = 32;
    // The ICCCM's request to iconify. The window manager unmaps the window, and the server ends a
    // pointer grab when the grab window is no longer viewable.
    e.xclient.data.l[0] = IconicState;
    XSendEvent(x(), session_->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(x());
    std::optional<Event> broken = h.next(EventKind::CaptureLost);
    ASSERT_TRUE(broken.has_value());
    EXPECT_EQ(broken->surface, 9u);
}

TEST_F(BackendTest, CursorImageBecomesTheWindowsCursor) {
    Harness h(*session_);
    showSurface(h, 10, surfaceRequest(Rect::fromSize(400, 100, 64, 64), "Cursor"));
    IconImage image;
    image.color = Bitmap(32, 32, 0);
    // In the mask 1 means transparent and 0 opaque. The image starts wholly transparent, with a
    // colour of 0 everywhere, so clearing the mask alone turns row 10 black, while row 4 needs its
    // colour set as well.
    image.mask.assign(32 * 32, 1);
    image.hotspot = {7, 27};
    for (int i = 0; i < 32; ++i) {
        image.color.set(i, 4, rgb(255, 255, 255));  // a white row
        image.mask[static_cast<std::size_t>(4 * 32 + i)] = 0;
        image.mask[static_cast<std::size_t>(10 * 32 + i)] = 0;  // a black row
    }
    h.backend().setCursor(&image);
    // The server shows the cursor of the window under the pointer, so the pointer has to be over
    // the surface, which covers 400 to 464 by 100 to 164, before the image is read.
    XTestFakeMotionEvent(x(), 0, 420, 120, CurrentTime);
    XSync(x(), False);
    h.pump(20);
    XFixesCursorImage* shown = XFixesGetCursorImage(x());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->width, 32);
    EXPECT_EQ(shown->height, 32);
    EXPECT_EQ(shown->xhot, 7);
    EXPECT_EQ(shown->yhot, 27);
    // Xfixes hands out each 32-bit pixel in an unsigned long, which may be wider; the mask keeps
    // the 32 bits that hold alpha, red, green and blue.
    auto at = [&](int px, int py) {
        return static_cast<unsigned long>(shown->pixels[py * shown->width + px]) & 0xFFFFFFFFu;
    };
    EXPECT_EQ(at(3, 4), 0xFFFFFFFFu);   // opaque white
    EXPECT_EQ(at(3, 10), 0xFF000000u);  // opaque black
    EXPECT_EQ(at(3, 20) >> 24, 0u);     // transparent
    XFree(shown);

    h.backend().setCursorVisible(false);
    XSync(x(), False);
    h.pump(20);
    shown = XFixesGetCursorImage(x());
    ASSERT_NE(shown, nullptr);
    // A hidden cursor is still a cursor to the server, so there is an image to read. It counts as
    // hidden when no pixel has any alpha.
    bool anyVisible = false;
    for (int i = 0; i < shown->width * shown->height; ++i)
        anyVisible |= (shown->pixels[i] >> 24) != 0;
    EXPECT_FALSE(anyVisible);
    XFree(shown);
}

// Windows of other programs come and go over ours; what they uncovered must be shown again.
TEST_F(BackendTest, UncoveredPartArrivesAsExpose) {
    Harness h(*session_);
    Window w = showSurface(h, 11, surfaceRequest(Rect::fromSize(100, 100, 100, 100), "Exposed"));
    ASSERT_NE(w, None);
    Window cover = XCreateSimpleWindow(x(), session_->root(), 130, 140, 20, 10, 0, 0, 0);
    XSetWindowAttributes noManager{};
    // Override-redirect keeps openbox from framing, moving or activating the cover. It must be set
    // before the mapping, and it makes the uncovered area exactly the cover's own rectangle.
    noManager.override_redirect = True;
    XChangeWindowAttributes(x(), cover, CWOverrideRedirect, &noManager);
    XMapRaised(x(), cover);
    XSync(x(), False);
    // Drops any Expose from before, so the next one comes from destroying the cover.
    h.pump(50);
    XDestroyWindow(x(), cover);
    XSync(x(), False);
    std::optional<Event> e = h.next(EventKind::Expose);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->surface, 11u);
    // In the surface's own coordinates: the cover at 130,140 over a surface at 100,100 leaves
    // 30,40, with the size of 20 x 10 unchanged.
    EXPECT_EQ(e->rect, Rect::fromSize(30, 40, 20, 10));
}

TEST_F(BackendTest, RestackOrdersTheSurfaces) {
    Harness h(*session_);
    Window a = showSurface(h, 12, surfaceRequest(Rect::fromSize(100, 100, 60, 60), "StackA"));
    Window b = showSurface(h, 13, surfaceRequest(Rect::fromSize(120, 120, 60, 60), "StackB"));
    ASSERT_NE(a, None);
    ASSERT_NE(b, None);
    // Both directions are tried, and the first order again at the end, so at least two of the
    // rounds must really change the stack. The first id in the list is to be on top, and
    // stackingOrder gives the windows in the same sense.
    for (const std::vector<SurfaceId>& order :
         {std::vector<SurfaceId>{12, 13}, {13, 12}, {12, 13}}) {
        h.backend().restack(order);
        std::vector<Window> want =
            order[0] == 12 ? std::vector<Window>{a, b} : std::vector<Window>{b, a};
        EXPECT_TRUE(e2e::eventually([&] {
            h.pump(10);
            return e2e::stackingOrder(x(), {a, b}) == want;
        })) << "top "
            << order[0];
    }
}

TEST_F(BackendTest, BeepRingsTheServersBell) {
    Harness h(*session_);
    // The version numbers go in as what this program was built with. The call fills in event, the
    // base event code, which is needed below to recognise XKB events.
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    ASSERT_TRUE(XkbQueryExtension(x(), &opcode, &event, &error, &major, &minor));
    XkbSelectEvents(x(), XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    // The selection must be in force before the backend rings, since the two use separate
    // connections.
    XSync(x(), False);
    h.backend().beep();
    bool rang = e2e::eventually([&] {
        while (XPending(x()) > 0) {
            XEvent e;
            XNextEvent(x(), &e);
            // The XKB extension has a single event code for its events, so the kind of event is in
            // xkb_type.
            if (e.type == event && reinterpret_cast<XkbAnyEvent&>(e).xkb_type == XkbBellNotify)
                return true;
        }
        return false;
    });
    // The connection belongs to the session and goes on to the next tests; bell events left
    // selected would pile up in its queue.
    XkbSelectEvents(x(), XkbUseCoreKbd, XkbBellNotifyMask, 0);
    EXPECT_TRUE(rang);
}

// A signal goes ahead of input that is already waiting.
TEST_F(BackendTest, SignalDescriptorGivesSignalFirst) {
    Harness h(*session_);
    showSurface(h, 15, surfaceRequest(Rect::fromSize(100, 100, 80, 60), "Signalled"));
    XTestFakeMotionEvent(x(), 0, 120, 120, CurrentTime);
    fakeButton(x(), 1);
    // The server has handled the move and the click before the wait begins, so input and signal
    // are both ready and the order is the backend's choice.
    XSync(x(), False);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // One byte makes the read end readable, which is how a signal handler announces itself through
    // a pipe.
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    // waitEvent is called directly, because next() would drop events ahead of a match and so hide
    // a wrong order.
    std::optional<Event> e = h.backend().waitEvent(h.backend().clock().now() + 1000, fds[0]);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->kind, EventKind::Signal);
    // This wait passes no descriptor, so the pipe no longer takes precedence and the click comes
    // through.
    std::optional<Event> click = h.next(EventKind::ButtonDown);
    EXPECT_TRUE(click.has_value()) << "the input is still there afterwards";
    close(fds[0]);
    close(fds[1]);
}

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
    // The dialog is never mapped; its WM_TRANSIENT_FOR hint alone leads to the owner. The other
    // window has no such hint, so asking for its parent gives nothing.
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
    // The backend leaves its own windows out, so with ours active the answer is empty rather than
    // our id.
    EXPECT_TRUE(e2e::eventually([&] { return !h.backend().otherPrograms().activeWindow(); }))
        << "our own active window is no foreign one";
    // These windows belong to the shared connection and would otherwise stay on the desktop for
    // the tests that follow.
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
    // Class and title equal those of our own surface, so the search has to tell the two apart by
    // who owns them.
    e2e::OtherWindow shown(x(), "Pellamor v1.0", "Pellamor v1.0", {50, 50, 80, 60});
    e2e::OtherWindow withdrawn(x(), "Notes", "Caf\u00e9", {50, 150, 80, 60}, false);
    ASSERT_TRUE(e2e::eventually([&] { return shown.managed(); })) << "openbox took it on";
    ASSERT_NE(showSurface(h, 18,
                          surfaceRequest(Rect::fromSize(300, 50, 40, 40), "Pellamor v1.0",
                                         "Pellamor v1.0")),
              None);
    const FindCase& c = GetParam();
    std::optional<ForeignWindow> found = h.backend().otherPrograms().findWindow(c.cls, c.title);
    // If the search returned our own surface, its id would match neither of the two windows, and
    // the comparison fails also where nothing is expected.
    Window want = c.found == 1 ? shown.id() : c.found == 2 ? withdrawn.id() : None;
    EXPECT_EQ(found ? static_cast<Window>(found->id) : None, want);
}

// The class is compared without regard to case and the title exactly. A null pointer leaves that
// part open, so \"notes\" alone finds the withdrawn window, and so does its title alone, which
// also checks a title beyond ASCII.
INSTANTIATE_TEST_SUITE_P(
    Foreign, FindForeignTest,
    ::testing::Values(FindCase{"ClassAndTitle", "Pellamor v1.0", "Pellamor v1.0", 1},
                      FindCase{"ClassInAnyCase", "PELLAMOR V1.0", "Pellamor v1.0", 1},
                      FindCase{"TitleIsExact", "Pellamor v1.0", "pellamor v1.0", 0},
                      FindCase{"AnyTitle", "notes", nullptr, 2},
                      FindCase{"AnyClassUtf8Title", nullptr, "Caf\u00e9", 2},
                      FindCase{"NoSuchClass", "Nothing", nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Of two framed windows of one class the one higher in the stack is found, and the other once
// it is raised above.
TEST_F(BackendTest, FindWindowTakesTheTopmostOfTwoClients) {
    Harness h(*session_);
    e2e::OtherWindow lower(x(), "Twin", "lower", {100, 100, 80, 80});
    e2e::OtherWindow upper(x(), "Twin", "upper", {120, 120, 80, 80});
    auto onTop = [&](Window w) {
        return e2e::stackingOrder(x(), {lower.id(), upper.id()}).front() == w;
    };
    // Both must be framed and in their final order before the search, since the result depends on
    // the stack.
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

// Showing another program's window brings it up from under a cover, from iconic, from
// withdrawn; hiding withdraws it. The result says whether it was visible.
TEST_F(BackendTest, ShowingAForeignWindowRaisesAndActivatesIt) {
    Harness h(*session_);
    e2e::OtherWindow target(x(), "Target", "target", {100, 100, 80, 80});
    ASSERT_TRUE(
        e2e::eventually([&] { return target.managed() && e2e::viewable(x(), target.id()); }));
    // Covers 90 to 210 on both axes and so hides the target's 100 to 180 wholly. The target stays
    // mapped and viewable all the same, which is why the first show below reports that it was
    // visible.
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
    // The result of the next show depends on the earlier state, so the iconifying has to be
    // complete before the call.
    ASSERT_TRUE(e2e::eventually([&] { return !e2e::viewable(x(), target.id()); }));
    EXPECT_FALSE(h.backend().otherPrograms().showWindow(*found, 5)) << "it was iconic";
    EXPECT_TRUE(e2e::eventually([&] { return e2e::viewable(x(), target.id()); }));

    EXPECT_TRUE(h.backend().otherPrograms().showWindow(*found, 0));
    EXPECT_TRUE(e2e::eventually([&] { return !e2e::viewable(x(), target.id()); })) << "hidden";
    // No search comes in between: the handle found at the start still serves for the withdrawn
    // window.
    EXPECT_FALSE(h.backend().otherPrograms().showWindow(*found, 5));
    EXPECT_TRUE(e2e::eventually([&] {
        return e2e::viewable(x(), target.id()) && e2e::activeWindow(x()) == target.id();
    })) << "shown again from withdrawn";
    EXPECT_FALSE(h.backend().otherPrograms().showWindow(ForeignWindow{0}, 5)) << "no window";
}

// Another program, in a child process: maps one resizable top-level window naming its
// process (unless told not to), then waits to be killed.
class Launched {
  public:
    // `managed`: the window carries WM_STATE itself, as a window manager's would.
    Launched(const std::string& display, bool mapsWindow, bool managed = false) {
        // The parent returns at once with the child's id. The child never leaves this constructor:
        // it ends through _exit, so it does not run the test program's destructors or go on with
        // its tests. It opens a connection of its own, since one X connection cannot be shared by
        // two processes.
        pid_ = fork();
        if (pid_ != 0) return;
        if (mapsWindow) {
            Display* d = XOpenDisplay(display.c_str());
            if (!d) _exit(1);
            Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 120, 80, 0, 0, 0);
            // Xlib takes 32-bit property items as an array of long, whatever the width of long, so
            // the id is not stored as pid_t.
            long pid = getpid();
            XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
            if (managed) {
                // WM_STATE has two items, the state and the icon window, and uses its own atom as
                // its type.
                const long state[2] = {NormalState, None};
                const Atom wmState = XInternAtom(d, "WM_STATE", False);
                XChangeProperty(d, w, wmState, wmState, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(state), 2);
            }
            e2e::sleepMillis(100);  // the launcher asks for the state before the window exists
            XMapWindow(d, w);
            XFlush(d);
            // Keeps the window longer than the 5 and 3 second waits of the tests; as a rule the
            // destructor kills the process well before.
            e2e::sleepMillis(10000);
        }
        _exit(0);
    }
    ~Launched() {
        // Once ended() has reaped the child, its id may belong to another process, so it is
        // neither signalled nor waited for again.
        if (!ended_) kill(pid_, SIGKILL);
        if (!ended_) waitpid(pid_, nullptr, 0);
    }
    pid_t pid() const { return pid_; }
    bool ended() {
        // With WNOHANG, waitpid gives 0 while the child runs and its id once, when it has ended.
        // ended_ remembers that, as a second wait for the same child would fail.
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
    // The state is asked for while the child still sleeps its 100 ms, so there is no window yet
    // and the backend has to keep the request until one appears.
    h.backend().otherPrograms().applyStartState(child.pid(), GetParam().showCmd);
    EXPECT_TRUE(h.backend().otherPrograms().waitForFirstWindow(
        child.pid(), h.backend().clock().now() + 5000, [&] { return child.ended(); }));
    // Checked once, without polling: the activation must be complete when the wait returns. The
    // minimized start is left out, as it makes no window active.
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

// The window manager sets one atom for each direction. Only both together, a count of 2, make a
// window maximized.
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
    // A maximized window is in NormalState as well, so WM_STATE alone would not tell the two
    // apart.
    return !state.empty() && state[0] == NormalState && !maximized(d, w);
}

INSTANTIATE_TEST_SUITE_P(ShowCommands, StartTest,
                         ::testing::Values(StartCase{"Normal", 1, normal},
                                           StartCase{"Minimized", 2, iconic},
                                           StartCase{"Maximized", 3, maximized}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackendTest, WaitForFirstWindowEndsWithTheProcess) {
    Harness h(*session_);
    // This child maps nothing and exits at once, so the predicate is the only thing that can end
    // the wait early.
    Launched child(session_->name(), false);
    Millis deadline = h.backend().clock().now() + 5000;
    EXPECT_FALSE(h.backend().otherPrograms().waitForFirstWindow(child.pid(), deadline,
                                                                [&] { return child.ended(); }));
    EXPECT_LT(h.backend().clock().now(), deadline) << "it returned when the process ended";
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
    Harness h(session);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Atom supported = XInternAtom(d, "_NET_SUPPORTED", False);
        // With no window manager running, the test writes the root property itself and so decides
        // what the backend finds there. Each turn sets or deletes it, so nothing carries over from
        // the case before.
        if (c.activationOnRequest) {
            const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
            XChangeProperty(d, session.root(), supported, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&active), 1);
        } else {
            XDeleteProperty(d, session.root(), supported);
        }
        XSync(d, False);
        // Created inside the loop: at the end of each turn the destructor kills the process, and
        // its window is gone before the next case begins.
        Launched child(session.name(), true, true);
        h.backend().otherPrograms().applyStartState(child.pid(), c.showCmd);
        Millis deadline = h.backend().clock().now() + 3000;
        // True in each case, also where the activation never comes: the result tells that a window
        // appeared, and only the time taken shows what was waited for. A window comes after about
        // 100 ms, far below the 3000 allowed.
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

TEST_F(BackendTest, DeadlineEndsTheWait) {
    Harness h(*session_);
    Millis deadline = h.backend().clock().now() + 50;
    // Calls waitEvent itself with no surface and no signal descriptor, so nothing but the deadline
    // can end it. It must neither return early nor invent an event.
    EXPECT_FALSE(h.backend().waitEvent(deadline, -1).has_value());
    EXPECT_GE(h.backend().clock().now(), deadline);
}

// Losing the display is not fatal: one Terminate, and every later call is harmless.
TEST(X11BackendLostDisplay, KillingTheServerGivesTerminateOnce) {
    // A session of its own, since killing the server would take the shared one away from the other
    // tests.
    e2e::XSession session;
    Harness h(session);
    h.backend().createSurface(1, surfaceRequest(Rect::fromSize(0, 0, 40, 40), "Doomed"));
    h.backend().showSurface(1, true);
    h.pump(100);
    session.killServer();
    std::optional<Event> e = h.next(EventKind::Terminate);
    ASSERT_TRUE(e.has_value());

    // From here on the calls are made without a display. They cover the old surface, a new one and
    // the pointer, and pass if none of them crashes or blocks. The clock must go on working too,
    // as the deadlines below are taken from it.
    Backend& b = h.backend();
    Bitmap fb(40, 40, 0);
    b.present(1, fb, fb.bounds());
    b.createSurface(2, surfaceRequest(Rect::fromSize(0, 0, 10, 10), "After"));
    b.showSurface(2, true);
    b.moveSurface(1, Rect::fromSize(5, 5, 40, 40));
    b.setTopmost(1, true);
    b.restack({2, 1});
    b.grabPointer(1);
    b.setCursorVisible(false);
    b.beep();
    b.destroySurface(1);
    Millis deadline = b.clock().now() + 100;
    std::optional<Event> later = b.waitEvent(deadline, -1);
    // grabPointer(1) cannot succeed without a server, so its CaptureLost may still be delivered.
    // After that one the queue must be empty, which the last line checks.
    EXPECT_TRUE(!later || later->kind == EventKind::CaptureLost) << "no second Terminate";
    EXPECT_FALSE(b.waitEvent(b.clock().now() + 50, -1).has_value());
}

}  // namespace
