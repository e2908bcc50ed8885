// Two docks on one edge that each keep off the strips they find there: ours, then a real plank
// that stacks itself beside it. Ours stays against the screen's edge, reserving its own strip,
// and plank's strip takes in both: neither climbs off the other, under openbox and fluxbox.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>
#include <vector>
// clang-format off
#include "dock_process.h"
#include "plank_dock.h"
#include "window_managers.h"
#include "x_session.h"
#include <X11/Xlib.h>
// clang-format on

#ifdef PELLAMOR_EXE

namespace {

constexpr const char* kDockClass = "Pellamor v1.0";
constexpr int kHeight = 480;

class BesideDocks : public ::testing::TestWithParam<e2e::Manager> {
  protected:
    void SetUp() override {
        session_.emplace(e2e::SessionOptions{.windowManagerCommand = GetParam().command,
                                             .windowManagerFiles = GetParam().files});
    }
    Display* x() { return session_->display(); }
    long BottomStrut(Window w) {
        std::vector<long> strut = e2e::cardinalList(x(), w, "_NET_WM_STRUT_PARTIAL");
        return strut.size() == 12 ? strut[3] : -1;
    }

    e2e::TempDir home_;
    std::optional<e2e::XSession> session_;
};

TEST_P(BesideDocks, APlankStackedBesideTheDockLeavesItAgainstTheEdge) {
    e2e::Dock dock(*session_, home_.path(), "[Main Options]\r\nPosition=Bottom\r\nMaxView=Yes\r\n");
    Window dockWindow = e2e::waitForWindow(x(), kDockClass, "", 10000);
    ASSERT_NE(dockWindow, None);
    ASSERT_TRUE(e2e::eventually([&] { return BottomStrut(dockWindow) == 38; }))
        << "the dock reserves " << BottomStrut(dockWindow);
    e2e::PlankDock plank(*session_, home_.path());
    ASSERT_NE(plank.window(), None) << "plank reserves nothing";
    const e2e::Geometry p = e2e::rootGeometry(x(), plank.window());
    ASSERT_TRUE(e2e::eventually([&] { return BottomStrut(plank.window()) == 38 + p.height; }))
        << "plank did not stack beside the dock: it reserves " << BottomStrut(plank.window());
    // The dock has heard plank's strip (it reads struts as they change) and kept its place.
    e2e::sleepMillis(1000);
    EXPECT_EQ(e2e::rootGeometry(x(), dockWindow).y, kHeight - 38) << "the dock climbed off plank";
    EXPECT_EQ(BottomStrut(dockWindow), 38);
    EXPECT_EQ(BottomStrut(plank.window()), 38 + p.height) << "plank climbed off the dock";
    dock.process().signal(SIGTERM);
    EXPECT_EQ(dock.process().wait(10000), 0);
}

INSTANTIATE_TEST_SUITE_P(OpenboxAndFluxbox, BesideDocks,
                         ::testing::Values(e2e::kOpenbox, e2e::kFluxbox),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#endif
