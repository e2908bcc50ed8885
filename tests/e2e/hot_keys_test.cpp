// Hot keys of the X11 backend as passive grabs on the root window: a taken combination is
// heard whichever window has the focus and whatever lock keys are on; one that another client
// holds is refused and stays that client's; a released one is free for others.
// gtest and the platform first: Xlib's macros (None, Bool, Expose) would break them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "unexpected_x_errors.h"
#include "win16.h"
#include "x11_backend.h"
// clang-format off
#include "dock_process.h"
#include "session_backend.h"
#include "x_session.h"
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

namespace {

using namespace win16;

int g_lastError = 0;
int recordError(Display*, XErrorEvent* e) {
    g_lastError = e->error_code;
    return 0;
}

class HotKeysTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_.start(); }
    static void TearDownTestSuite() { session_.reset(); }
    void SetUp() override {
        SESSION_OR_FAIL(session_);
        backend_ = e2e::openBackend(*session_);
        ASSERT_TRUE(backend_);
    }
    void TearDown() override {
        backend_.reset();
        SetLock(XK_Num_Lock, false);
        SetLock(XK_Caps_Lock, false);
    }
    Display* x() { return session_->display(); }

    void Key(KeySym sym, bool down) {
        XTestFakeKeyEvent(x(), XKeysymToKeycode(x(), sym), down ? True : False, CurrentTime);
        XSync(x(), False);
    }
    void Press(std::vector<KeySym> chord) {
        for (KeySym s : chord) Key(s, true);
        for (auto it = chord.rbegin(); it != chord.rend(); ++it) Key(*it, false);
    }
    // A lock key's state, toggled by a press when it differs.
    void SetLock(KeySym sym, bool on) {
        unsigned state = 0;
        XkbGetIndicatorState(x(), XkbUseCoreKbd, &state);
        const unsigned bit = sym == XK_Caps_Lock ? 1u : 2u;  // the Caps and Num Lock lights
        if (((state & bit) != 0) != on) Press({sym});
    }
    // The next hot-key event within `millis`; other events are let go.
    std::optional<Event> NextHotKey(int millis = 2000) {
        const Millis deadline = backend_->clock().now() + millis;
        while (std::optional<Event> e = backend_->waitEvent(deadline, -1))
            if (e->kind == EventKind::HotKey) return e;
        return std::nullopt;
    }
    // Whether another client can grab Super+`sym` on the root window (and lets it go again).
    bool OthersCanGrab(KeySym sym) {
        XErrorHandler previous = XSetErrorHandler(recordError);
        g_lastError = 0;
        const KeyCode code = XKeysymToKeycode(x(), sym);
        XGrabKey(x(), code, Mod4Mask, DefaultRootWindow(x()), True, GrabModeAsync, GrabModeAsync);
        XSync(x(), False);
        const bool granted = g_lastError == 0;
        if (granted) XUngrabKey(x(), code, Mod4Mask, DefaultRootWindow(x()));
        XSync(x(), False);
        XSetErrorHandler(previous);
        return granted;
    }

    e2e::NoUnexpectedXErrors checked_;
    std::unique_ptr<Backend> backend_;
    static e2e::SuiteSession session_;
};

e2e::SuiteSession HotKeysTest::session_;

TEST_F(HotKeysTest, ATakenCombinationIsHeardWhateverHasTheFocusAndWhicheverLocksAreOn) {
    e2e::OtherWindow other(x(), "Typing", "Another program", {50, 50, 200, 100});
    ASSERT_TRUE(e2e::eventually([&] { return e2e::viewable(x(), other.id()); }, 5000));
    XSetInputFocus(x(), other.id(), RevertToParent, CurrentTime);
    XSync(x(), False);
    ASSERT_TRUE(backend_->grabHotKey(MOD_WIN, '1'));
    EXPECT_FALSE(OthersCanGrab(XK_1)) << "the combination is ours";

    struct Locks {
        const char* name;
        bool caps, num;
    };
    for (const Locks& l : {Locks{"none", false, false}, Locks{"Caps Lock", true, false},
                           Locks{"Num Lock", false, true}, Locks{"both", true, true}}) {
        SCOPED_TRACE(l.name);
        SetLock(XK_Caps_Lock, l.caps);
        SetLock(XK_Num_Lock, l.num);
        Press({XK_Super_L, XK_1});
        std::optional<Event> e = NextHotKey();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->key, unsigned{'1'});
        EXPECT_EQ(e->modifiers, MOD_WIN);
        EXPECT_FALSE(e->repeat);
    }
    SetLock(XK_Caps_Lock, false);
    SetLock(XK_Num_Lock, false);
    Press({XK_1});
    Press({XK_Control_L, XK_1});
    EXPECT_FALSE(NextHotKey(300)) << "other combinations of the key are not ours";
}

TEST_F(HotKeysTest, ACombinationAnotherClientHoldsIsRefusedAndStaysItsOwn) {
    const KeyCode two = XKeysymToKeycode(x(), XK_2);
    XGrabKey(x(), two, Mod4Mask | Mod2Mask, DefaultRootWindow(x()), True, GrabModeAsync,
             GrabModeAsync);  // held with Num Lock on only
    XSync(x(), False);
    EXPECT_FALSE(backend_->grabHotKey(MOD_WIN, '2'));
    XUngrabKey(x(), two, Mod4Mask | Mod2Mask, DefaultRootWindow(x()));
    XSync(x(), False);
    EXPECT_TRUE(OthersCanGrab(XK_2)) << "nothing of the refused combination was kept";
    Press({XK_Super_L, XK_2});
    EXPECT_FALSE(NextHotKey(300));
    EXPECT_TRUE(backend_->grabHotKey(MOD_WIN, '2')) << "free again, it can be taken";
}

// Asked for in one go, as the dock asks for Super+1 to Super+9, the combinations are answered
// together, and each refusal is its own combination's: exactly those another client holds.
TEST_F(HotKeysTest, OfNineAskedTogetherExactlyTheTwoAnotherClientHoldsAreRefused) {
    const std::vector<KeySym> held{XK_4, XK_7};
    for (KeySym sym : held)
        XGrabKey(x(), XKeysymToKeycode(x(), sym), Mod4Mask, DefaultRootWindow(x()), True,
                 GrabModeAsync, GrabModeAsync);
    XSync(x(), False);
    for (unsigned n = 1; n <= 9; ++n) {
        const std::optional<bool> now = backend_->grabHotKeyLater(MOD_WIN, '0' + n);
        EXPECT_FALSE(now.has_value()) << "Super+" << n << " answered by a wait of its own";
    }
    EXPECT_EQ(backend_->settleHotKeys(),
              (std::vector<HotKeyCombination>{{MOD_WIN, '4'}, {MOD_WIN, '7'}}));
    EXPECT_TRUE(backend_->settleHotKeys().empty()) << "each refusal is told once";
    for (KeySym sym : held)
        XUngrabKey(x(), XKeysymToKeycode(x(), sym), Mod4Mask, DefaultRootWindow(x()));
    XSync(x(), False);

    EXPECT_TRUE(OthersCanGrab(XK_4)) << "nothing of a refused combination was kept";
    EXPECT_TRUE(OthersCanGrab(XK_7));
    EXPECT_FALSE(OthersCanGrab(XK_1)) << "the others are ours";
    EXPECT_FALSE(OthersCanGrab(XK_9));
    Press({XK_Super_L, XK_7});
    EXPECT_FALSE(NextHotKey(300));
    Press({XK_Super_L, XK_8});
    std::optional<Event> e = NextHotKey();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->key, unsigned{'8'});
}

#ifdef PELLAMOR_EXE
// The dock takes Super+1 to Super+9 as it starts; each one another client holds stays that
// client's and is told in a line of its own.
TEST_F(HotKeysTest, TheDockTellsExactlyTheCombinationsAnotherClientHolds) {
    const std::vector<KeySym> held{XK_4, XK_7};
    for (KeySym sym : held)
        XGrabKey(x(), XKeysymToKeycode(x(), sym), Mod4Mask, DefaultRootWindow(x()), True,
                 GrabModeAsync, GrabModeAsync);
    XSync(x(), False);
    e2e::TempDir home;
    {
        e2e::Dock dock(*session_, home.path());
        ASSERT_NE(e2e::waitForWindow(x(), "Pellamor v1.0", "", 10000), None);
        const std::string told =
            "pellamor: Super+4 is held by another program; it is no hot key here\n"
            "pellamor: Super+7 is held by another program; it is no hot key here\n";
        EXPECT_TRUE(e2e::eventually([&] { return dock.errorOutput() == told; }, 5000))
            << dock.errorOutput();
        EXPECT_FALSE(OthersCanGrab(XK_1)) << "the others are the dock's";
        EXPECT_FALSE(OthersCanGrab(XK_9));
    }
    for (KeySym sym : held)
        XUngrabKey(x(), XKeysymToKeycode(x(), sym), Mod4Mask, DefaultRootWindow(x()));
    XSync(x(), False);
}
#endif

TEST_F(HotKeysTest, AReleasedCombinationIsFreeForOthers) {
    ASSERT_TRUE(backend_->grabHotKey(MOD_WIN, '3'));
    ASSERT_FALSE(OthersCanGrab(XK_3));
    backend_->releaseHotKey(MOD_WIN, '3');
    EXPECT_TRUE(OthersCanGrab(XK_3));
    Press({XK_Super_L, XK_3});
    EXPECT_FALSE(NextHotKey(300));
}

}  // namespace
