// The dock on the screens of a real X server: two heads joined by Xinerama (Xephyr inside the
// tests' Xvfb), the scale factor by setting and by the desktop's Xft.dpi, and screens that
// change while the dock runs, as RandR tells of it.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>
// clang-format off
#include "dock_process.h"
#include "nested_server.h"
#include "scoped_env.h"
#include "x_session.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on

#ifdef PELLAMOR_EXE

namespace {

constexpr const char* kDockTitle = "Pellamor v1.0";

// The dock's window by its title, below any window manager's frame; None when none showed.
Window findTitled(Display* display, Window w) {
    if (e2e::wmName(display, w) == kDockTitle && e2e::viewable(display, w)) return w;
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count)) return None;
    Window found = None;
    for (unsigned i = 0; i < count && found == None; ++i) found = findTitled(display, children[i]);
    if (children) XFree(children);
    return found;
}

Window waitForDockOn(Display* display) {
    Window found = None;
    e2e::eventually([&] { return (found = findTitled(display, DefaultRootWindow(display))); },
                    10000);
    return found;
}

std::string text(const e2e::Geometry& g) {
    return std::to_string(g.x) + "," + std::to_string(g.y) + " " + std::to_string(g.width) + "x" +
           std::to_string(g.height);
}

// Waits until the window lies at `expected`; its geometry as it was last seen.
std::string settlesAt(Display* display, Window w, const e2e::Geometry& expected) {
    e2e::eventually([&] { return e2e::rootGeometry(display, w) == expected; }, 10000);
    return text(e2e::rootGeometry(display, w));
}

void endDock(e2e::Dock& dock) {
    dock.process().signal(SIGTERM);
    EXPECT_EQ(dock.process().wait(10000), 0);
}

// The nested servers' host: no window manager, which would keep Xephyr's window, and with
// it Xephyr's screen, within the host's screen.
class ScreensTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_.start({640, 480, 24, false}); }
    static void TearDownTestSuite() { session_.reset(); }
    void SetUp() override { SESSION_OR_FAIL(session_); }

    std::optional<e2e::Dock> StartOn(const std::string& display,
                                     std::map<std::string, std::string> env = {}) {
        env["DISPLAY"] = display;
        return std::optional<e2e::Dock>(std::in_place, *session_, home_.path(), "", env);
    }

    e2e::TempDir home_;
    static e2e::SuiteSession session_;
};

e2e::SuiteSession ScreensTest::session_;

// The servers of the tests take their display numbers from the range the environment gives,
// Xvfb and Xephyr alike, so that tests on a shared machine keep off the displays of others.
TEST_F(ScreensTest, TheTestServersTakeNumbersFromTheGivenRange) {
    test_support::ScopedEnv range("PELLAMOR_TEST_DISPLAYS", "2990-2999");
    auto number = [](const std::string& name) { return std::stoi(name.substr(1)); };
    e2e::XSession session({320, 240, 24, false});
    EXPECT_GE(number(session.name()), 2990);
    EXPECT_LE(number(session.name()), 2999);
    e2e::NestedServer nested(session, {{"320x240"}, false, false});
    EXPECT_GE(number(nested.name()), 2990);
    EXPECT_LE(number(nested.name()), 2999);
    EXPECT_NE(nested.name(), session.name());
    test_support::ScopedEnv broken("PELLAMOR_TEST_DISPLAYS", "many");
    EXPECT_THROW(e2e::testDisplayRange(), std::runtime_error);
}

// Heads 800 x 600 at 0,0 and 1024 x 768 at 800,0: the dock lies on the right edge of the
// first head, or of the second when WIN16_MONITOR names it.
TEST_F(ScreensTest, TheDockStaysOnTheRightEdgeOfItsHead) {
    e2e::NestedServer nested(*session_, {{"800x600", "1024x768"}, true, false});
    struct Case {
        const char* monitor;
        e2e::Geometry frame;
    } cases[] = {{"", {762, 0, 40, 602}}, {"1", {1786, 0, 40, 770}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.monitor);
        std::map<std::string, std::string> env;
        if (*c.monitor) env["WIN16_MONITOR"] = c.monitor;
        std::optional<e2e::Dock> dock = StartOn(nested.name(), env);
        Window w = waitForDockOn(nested.display());
        ASSERT_NE(w, None);
        EXPECT_EQ(settlesAt(nested.display(), w, c.frame), text(c.frame));
        endDock(*dock);
    }
}

// Xephyr follows its window's size with RandR; the dock follows each change at once, with no
// restart, and a change made with xrandr as well.
TEST_F(ScreensTest, TheDockFollowsTheScreenAsItChanges) {
    e2e::NestedServer nested(*session_, {{"1280x800"}, false, true});
    std::optional<e2e::Dock> dock = StartOn(nested.name());
    Window w = waitForDockOn(nested.display());
    ASSERT_NE(w, None);
    ASSERT_EQ(settlesAt(nested.display(), w, {1242, 0, 40, 802}), text({1242, 0, 40, 802}));

    Display* host = session_->display();
    XResizeWindow(host, nested.hostWindow(), 1024, 600);
    XFlush(host);
    EXPECT_EQ(settlesAt(nested.display(), w, {986, 0, 40, 600}), text({986, 0, 40, 600}));
    XResizeWindow(host, nested.hostWindow(), 1280, 800);
    XFlush(host);
    EXPECT_EQ(settlesAt(nested.display(), w, {1242, 0, 40, 800}), text({1242, 0, 40, 800}));

    e2e::Child xrandr({"/usr/bin/xrandr", "-s", "1024x768"}, {{"DISPLAY", nested.name()}}, -1,
                      true);
    EXPECT_EQ(xrandr.wait(10000), 0);
    EXPECT_EQ(settlesAt(nested.display(), w, {986, 0, 40, 768}), text({986, 0, 40, 768}));
    endDock(*dock);
}

// --- Scale ---------------------------------------------------------------------------------------

class ScaleTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_.start({1280, 960, 24, true}); }
    static void TearDownTestSuite() { session_.reset(); }
    void SetUp() override { SESSION_OR_FAIL(session_); }
    Display* x() { return session_->display(); }

    // The 2 x 2 squares of the first slot's face corners that are not each one colour, the
    // face's, as "x,y" in the face. The face's last column lies past the screen's right edge,
    // as the window reaches 2 program pixels past it, so the corners are taken just inside it.
    std::vector<std::string> UndoubledCorners(Window dock) {
        std::vector<std::string> wrong;
        for (auto [fx, fy] : {std::pair{0, 0},
                              {1, 1},
                              {2, 2},
                              {36, 1},
                              {35, 2},
                              {0, 37},
                              {1, 36},
                              {2, 35},
                              {36, 36},
                              {35, 35},
                              {36, 20}}) {
            std::vector<unsigned long> square =
                e2e::readPixels(x(), dock, 2 * (1 + fx), 2 * (1 + fy), 2, 2);
            bool doubled = square.size() == 4u;
            for (unsigned long p : square)
                doubled = doubled && p == *test_support::slotFacePixel(fx, fy);
            if (!doubled) wrong.push_back(std::to_string(fx) + "," + std::to_string(fy));
        }
        return wrong;
    }

    // The window lies in place before the dock has painted it: the face follows the grey.
    void ExpectDoubledCorners(Window dock) {
        e2e::eventually([&] { return UndoubledCorners(dock).empty(); }, 5000);
        EXPECT_EQ(UndoubledCorners(dock), std::vector<std::string>{});
    }

    e2e::TempDir home_;
    static e2e::SuiteSession session_;
};

e2e::SuiteSession ScaleTest::session_;

TEST_F(ScaleTest, ScaleTwoDoublesThePlacementAndEveryPixel) {
    e2e::Dock dock(*session_, home_.path(), "", {{"WIN16_SCALE", "2"}});
    Window w = waitForDockOn(x());
    ASSERT_NE(w, None);
    EXPECT_EQ(settlesAt(x(), w, {1204, 0, 80, 964}), text({1204, 0, 80, 964}));
    ExpectDoubledCorners(w);
    endDock(dock);
}

// The desktop asks for 192 dpi in the server's resources: twice 96, so scale 2.
TEST_F(ScaleTest, XftDpiOf192MeansScaleTwo) {
    const std::string resources = "Xft.dpi:\t192\n";
    XChangeProperty(x(), session_->root(), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(x(), False);
    e2e::Dock dock(*session_, home_.path());
    Window w = waitForDockOn(x());
    XDeleteProperty(x(), session_->root(), XA_RESOURCE_MANAGER);
    XSync(x(), False);
    ASSERT_NE(w, None);
    EXPECT_EQ(settlesAt(x(), w, {1204, 0, 80, 964}), text({1204, 0, 80, 964}));
    ExpectDoubledCorners(w);
    endDock(dock);
}

// --- A primary monitor too small for the built-in slots
// -------------------------------------------

class TinyMonitorTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_.start({1024, 768, 24, false}); }
    static void TearDownTestSuite() { session_.reset(); }
    void SetUp() override { SESSION_OR_FAIL(session_); }

    // A monitor that any client may name, made the primary: the server keeps it while the
    // suite's connection lives.
    int Xrandr(std::vector<std::string> args) {
        args.insert(args.begin(), "/usr/bin/xrandr");
        e2e::Child xrandr(args, {{"DISPLAY", session_->name()}}, -1, true);
        return xrandr.wait(10000).value_or(-1);
    }

    e2e::TempDir home_;
    static e2e::SuiteSession session_;
};

e2e::SuiteSession TinyMonitorTest::session_;

// 100 x 100 holds slot 0 and two built-ins: the dock shows them on that monitor and keeps the
// third switch in its file.
TEST_F(TinyMonitorTest, APrimaryOf100By100ShowsTheBuiltInsThatFit) {
    ASSERT_EQ(Xrandr({"--setmonitor", "*tiny", "100/26x100/26+0+0", "none"}), 0);
    {
        e2e::Dock dock(*session_, home_.path(),
                       "[Main Options]\nWinExitActive=Yes\nClockActive=Yes\nMailActive=Yes\n"
                       "[Slot 1]\nAppName=C:\\APP1.EXE\n");
        Window w = waitForDockOn(session_->display());
        ASSERT_NE(w, None);
        EXPECT_EQ(settlesAt(session_->display(), w, {62, 0, 40, 102}), text({62, 0, 40, 102}));
        endDock(dock);
        EXPECT_EQ(e2e::iniValue(dock.profile(), "Main Options", "MailActive"), "Yes");
        EXPECT_EQ(e2e::iniValue(dock.profile(), "Slot 1", "AppName"), "C:\\APP1.EXE");
    }
    EXPECT_EQ(Xrandr({"--delmonitor", "tiny"}), 0);
}

// Several monitors that RandR names: WIN16_MONITOR finds each by its own name, whatever its
// place in the server's list.
TEST_F(TinyMonitorTest, AMonitorNamedInTheEnvironmentIsFoundAmongSeveral) {
    ASSERT_EQ(Xrandr({"--setmonitor", "HALFA", "512/135x768/203+0+0", "none"}), 0);
    ASSERT_EQ(Xrandr({"--setmonitor", "HALFB", "400/106x700/185+512+0", "none"}), 0);
    struct Case {
        const char* monitor;
        e2e::Geometry frame;
    } cases[] = {{"HALFB", {874, 0, 40, 702}}, {"HALFA", {474, 0, 40, 770}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.monitor);
        e2e::Dock dock(*session_, home_.path(), "", {{"WIN16_MONITOR", c.monitor}});
        Window w = waitForDockOn(session_->display());
        ASSERT_NE(w, None);
        EXPECT_EQ(settlesAt(session_->display(), w, c.frame), text(c.frame));
        endDock(dock);
    }
    EXPECT_EQ(Xrandr({"--delmonitor", "HALFA"}), 0);
    EXPECT_EQ(Xrandr({"--delmonitor", "HALFB"}), 0);
}

}  // namespace

#endif
