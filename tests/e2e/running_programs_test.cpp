// The built dock beside the programs it starts, on Xvfb with openbox: a real xterm started from
// a slot marks the slot, a second double click brings it forward (restoring it when minimized)
// instead of starting another, Shift starts another all the same, and the mark goes when the
// xterm closes. A real tint2 panel on the same edge or the one at its end keeps the dock beside
// it, neither covering the other.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>
// clang-format off
#include "dock_process.h"
#include "tint2_panel.h"
#include "x_session.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
// clang-format on

#ifdef PELLAMOR_EXE

namespace {

using e2e::Dock;

constexpr const char* kDockClass = "Pellamor v1.0";
constexpr unsigned long kNavy = 0x000080;

class RunningProgramsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { session_.start(); }
    static void TearDownTestSuite() { session_.reset(); }
    void SetUp() override { SESSION_OR_FAIL(session_); }
    void TearDown() override {
        for (Window w : e2e::findByClass(x(), "XTerm")) {
            std::vector<long> pid = e2e::cardinalList(x(), w, "_NET_WM_PID");
            if (!pid.empty()) kill(static_cast<pid_t>(pid[0]), SIGTERM);
        }
        e2e::eventually([&] { return e2e::findByClass(x(), "XTerm").empty(); }, 5000);
    }
    Display* x() { return session_->display(); }

    void doubleClick(int rootX, int rootY, bool shift = false) {
        KeyCode shiftKey = XKeysymToKeycode(x(), XK_Shift_L);
        e2e::movePointer(x(), rootX, rootY);
        if (shift) XTestFakeKeyEvent(x(), shiftKey, True, CurrentTime);
        for (int click = 0; click < 2; ++click) {
            e2e::pressButton(x(), 1, true);
            e2e::pressButton(x(), 1, false);
            e2e::sleepMillis(40);
        }
        if (shift) XTestFakeKeyEvent(x(), shiftKey, False, CurrentTime);
        XSync(x(), False);
    }
    // The mark's middle pixel under the slot whose square starts at (left, top) on the root.
    unsigned long mark(int left, int top) {
        return e2e::readPixels(x(), DefaultRootWindow(x()), left + 18, top + 35, 1, 1)[0] &
               0xFFFFFF;
    }
    std::vector<Window> xterms() {
        std::vector<Window> shown;
        for (Window w : e2e::findByClass(x(), "XTerm"))
            if (!e2e::cardinalList(x(), w, "WM_STATE").empty()) shown.push_back(w);
        return shown;
    }
    static long wmState(Display* d, Window w) {
        std::vector<long> state = e2e::cardinalList(d, w, "WM_STATE");
        return state.empty() ? WithdrawnState : state[0];
    }

    e2e::TempDir home_;
    static e2e::SuiteSession session_;
};

e2e::SuiteSession RunningProgramsTest::session_;

TEST_F(RunningProgramsTest, AStartedXtermMarksItsSlotAndADoubleClickBringsItBack) {
    Dock dock(*session_, home_.path(),
              "[Main Options]\r\nPosition=Top\r\nAlwaysOnTop=Yes\r\n[Slot 1]\r\nAppName=" +
                  test_support::zDrive("/usr/bin/xterm") +
                  "\r\nCmdLine=-geometry 40x10+100+200\r\nStartState=2\r\n");
    Window dockWindow = e2e::waitForWindow(x(), kDockClass, "", 10000);
    ASSERT_NE(dockWindow, None);
    // The face is read once the window manager has the dock on its edge and it has painted
    // there: before that the point shows the window's black background.
    e2e::Geometry g;
    unsigned long face = 0;
    ASSERT_TRUE(e2e::eventually([&] {
        g = e2e::rootGeometry(x(), dockWindow);
        face = mark(g.x + 1 + 38, g.y + 1);
        return g.y <= 0 && face != 0;
    })) << "the dock did not show on the top edge";
    const int slotLeft = g.x + 1 + 38, slotTop = g.y + 1;  // inside the 1-pixel border
    ASSERT_NE(face, kNavy) << "no mark before anything runs";

    doubleClick(slotLeft + 19, slotTop + 19);
    ASSERT_TRUE(e2e::eventually([&] { return xterms().size() == 1; })) << "xterm did not start";
    Window first = xterms()[0];
    EXPECT_TRUE(e2e::eventually([&] { return mark(slotLeft, slotTop) == kNavy; }))
        << "the slot shows no mark";

    // Another window active, the first xterm minimized: the double click restores and
    // activates it, and no second xterm starts.
    e2e::OtherWindow other(x(), "Editor", "the user's editor", {300, 250, 200, 120});
    ASSERT_TRUE(e2e::eventually([&] { return e2e::activeWindow(x()) == other.id(); }));
    XIconifyWindow(x(), first, DefaultScreen(x()));
    XSync(x(), False);
    ASSERT_TRUE(e2e::eventually([&] { return wmState(x(), first) == IconicState; }));
    EXPECT_TRUE(e2e::eventually([&] { return mark(slotLeft, slotTop) != kNavy; }))
        << "a minimized program's mark is dimmed";
    doubleClick(slotLeft + 19, slotTop + 19);
    EXPECT_TRUE(e2e::eventually([&] { return wmState(x(), first) == NormalState; }))
        << "not restored";
    EXPECT_TRUE(e2e::eventually([&] { return e2e::activeWindow(x()) == first; }))
        << "not activated";
    e2e::sleepMillis(500);
    EXPECT_EQ(xterms().size(), 1u) << "a second xterm started";

    doubleClick(slotLeft + 19, slotTop + 19, true);
    EXPECT_TRUE(e2e::eventually([&] { return xterms().size() == 2; })) << "Shift starts another";

    for (Window w : xterms()) {
        std::vector<long> pid = e2e::cardinalList(x(), w, "_NET_WM_PID");
        ASSERT_FALSE(pid.empty());
        kill(static_cast<pid_t>(pid[0]), SIGTERM);
    }
    EXPECT_TRUE(e2e::eventually([&] { return mark(slotLeft, slotTop) == face; }))
        << "the mark stays after the xterms closed: " << std::hex << mark(slotLeft, slotTop)
        << " against the face " << face;
}

struct PanelCase {
    const char* name;
    const char* dockPosition;
    const char* panelEdge;
};

class BesideTint2 : public RunningProgramsTest, public testing::WithParamInterface<PanelCase> {};

TEST_P(BesideTint2, TheDockSitsBesideARealPanelAndNeitherCoversTheOther) {
    const PanelCase& c = GetParam();
    e2e::Tint2Panel panel(*session_, home_.path(), c.panelEdge);
    ASSERT_NE(panel.window(), None) << "tint2 did not show its panel";
    ASSERT_TRUE(e2e::eventually([&] { return panel.reserving(x()); })) << "tint2 reserves nothing";
    Dock dock(*session_, home_.path(),
              std::string("[Main Options]\r\nPosition=") + c.dockPosition + "\r\nMaxView=Yes\r\n");
    Window dockWindow = e2e::waitForWindow(x(), kDockClass, "", 10000);
    ASSERT_NE(dockWindow, None);
    auto apart = [&] {
        e2e::Geometry d = e2e::rootGeometry(x(), dockWindow);
        e2e::Geometry p = e2e::rootGeometry(x(), panel.window());
        // Within the screen's 640 x 480, only the dock's border may lie past the edge.
        int dRight = std::min(d.x + d.width, 640), dBottom = std::min(d.y + d.height, 480);
        bool overlap = d.x < p.x + p.width && p.x < dRight && d.y < p.y + p.height && p.y < dBottom;
        return !overlap;
    };
    EXPECT_TRUE(e2e::eventually(apart)) << "the dock and the panel overlap";
    std::vector<long> strut = e2e::cardinalList(x(), dockWindow, "_NET_WM_STRUT_PARTIAL");
    ASSERT_EQ(strut.size(), 12u);
    if (std::string(c.dockPosition) == "Bottom" && std::string(c.panelEdge) == "bottom") {
        EXPECT_EQ(strut[3], 30 + 40) << "the dock's reservation stacks beside tint2's";
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, BesideTint2,
                         testing::Values(PanelCase{"SameEdge", "Bottom", "bottom"},
                                         PanelCase{"AdjacentEdge", "Left", "bottom"}),
                         [](const testing::TestParamInfo<PanelCase>& info) {
                             return info.param.name;
                         });

}  // namespace

#endif  // PELLAMOR_EXE
