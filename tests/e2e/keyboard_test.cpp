// Keys on the X11 backend, typed through XTest: virtual keys with their text, and a held key
// repeating as presses only.
// gtest and the platform first: Xlib's macros (None, Bool, Expose) would break them.
#include <gtest/gtest.h>

#include <optional>

#include "win16.h"
// clang-format off
#include "backend_harness.h"
#include "x_session.h"
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

namespace e2e {
namespace {

using namespace win16;

TEST_F(BackendTest, KeysArriveAsVirtualKeysWithText) {
    Harness h(*session_);
    Window w = showSurface(h, 4, surfaceRequest(Rect::fromSize(100, 100, 80, 60), "Typist"));
    XSetInputFocus(x(), w, RevertToParent, CurrentTime);
    XSync(x(), False);
    struct Case {
        KeySym sym;
        bool shift;
        unsigned key;
        const char* text;
    };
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
        ASSERT_NE(code, 0);
        if (c.shift) XTestFakeKeyEvent(x(), shift, True, CurrentTime);
        XTestFakeKeyEvent(x(), code, True, CurrentTime);
        XTestFakeKeyEvent(x(), code, False, CurrentTime);
        if (c.shift) XTestFakeKeyEvent(x(), shift, False, CurrentTime);
        XFlush(x());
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
    XkbSetAutoRepeatRate(x(), XkbUseCoreKbd, 100, 20);
    KeyCode code = XKeysymToKeycode(x(), XK_b);
    XTestFakeKeyEvent(x(), code, True, CurrentTime);
    XSync(x(), False);
    int downs = 0, ups = 0;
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

}  // namespace
}  // namespace e2e
