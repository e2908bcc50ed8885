// The X11 backend's beep rings the server's bell.
// gtest and the platform first: Xlib's macros (None, Bool, Expose) would break them.
#include <gtest/gtest.h>

#include "win16.h"
// clang-format off
#include "backend_harness.h"
#include "x_session.h"
#include <X11/XKBlib.h>
// clang-format on

namespace e2e {
namespace {

using namespace win16;

TEST_F(BackendTest, BeepRingsTheServersBell) {
    Harness h(*session_);
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    ASSERT_TRUE(XkbQueryExtension(x(), &opcode, &event, &error, &major, &minor));
    XkbSelectEvents(x(), XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
    XSync(x(), False);
    h.backend().beep();
    bool rang = e2e::eventually([&] {
        while (XPending(x()) > 0) {
            XEvent e;
            XNextEvent(x(), &e);
            if (e.type == event && reinterpret_cast<XkbAnyEvent&>(e).xkb_type == XkbBellNotify)
                return true;
        }
        return false;
    });
    XkbSelectEvents(x(), XkbUseCoreKbd, XkbBellNotifyMask, 0);
    EXPECT_TRUE(rang);
}

}  // namespace
}  // namespace e2e
