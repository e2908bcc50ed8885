// The dock as a desktop toolbar: its window's extended styles, and the edge of the screen it
// reserves with "Max View" on, kept free of maximized windows.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dock_run.h"

namespace dock_test {
namespace {

using win16::Rect;
using win16::Reservation;
using win16::ScreenEdge;

std::string Ini(const char* position, const char* maxView, const char* more = "") {
    std::string ini = std::string("[Main Options]\nPosition=") + position + "\n";
    if (maxView) ini += std::string("MaxView=") + maxView + "\n";
    return ini + more;
}

std::unique_ptr<DockRun> StartDock(const std::string& ini, int width = 640, int height = 480) {
    DockSetup setup;
    setup.ini = ini;
    setup.width = width;
    setup.height = height;
    return std::make_unique<DockRun>(setup);
}

std::vector<Reservation> Reserved(DockRun& dock) {
    return dock.run().backend().reservations();
}

std::optional<Reservation> DockReservation(DockRun& dock, ScreenEdge edge, Rect strip) {
    std::optional<win16::SurfaceId> id = dock.DockSurface();
    if (!id) return std::nullopt;
    return Reservation{*id, edge, strip};
}

// Off the taskbar and the task switcher, leaving the keyboard focus where it is, topmost from
// its creation when "Always On Top" is stored; its dialogs are ordinary windows that activate.
TEST(DockOnTheDesktop, TheDockIsAToolWindowThatTakesNoFocus) {
    for (const char* onTop : {"Yes", "No"}) {
        SCOPED_TRACE(onTop);
        auto dock = StartDock(Ini("Right", nullptr, (std::string("AlwaysOnTop=") + onTop).c_str()));
        std::optional<win16::SurfaceInfo> info = dock->DockSurfaceInfo();
        ASSERT_TRUE(info);
        EXPECT_TRUE(info->tool);
        EXPECT_TRUE(info->noActivate);
        EXPECT_EQ(info->topmost, onTop[0] == 'Y');
        dock->run().click(622, 20, 3);
        HWND hDlg = FindWindow("BorDlg", "Pellamor Main Options");
        ASSERT_NE(hDlg, nullptr);
        for (const win16::SurfaceInfo& s : dock->run().surfaces()) {
            if (s.title != "Pellamor Main Options") continue;
            EXPECT_FALSE(s.tool);
            EXPECT_FALSE(s.noActivate);
        }
        EXPECT_EQ(GetActiveWindow(), hDlg);
        RECT r{};
        GetWindowRect(GetDlgItem(hDlg, 11), &r);
        dock->run().click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ASSERT_EQ(FindWindow("BorDlg", "Pellamor Main Options"), nullptr);
    }
}

struct EdgeCase {
    const char* position;
    int width, height;
    ScreenEdge edge;
    Rect strip;  // the dock's thickness against its edge, over its length on the screen
};

class ReservedEdge : public testing::TestWithParam<EdgeCase> {};

// The dock is a desktop bar along its edge before it is first shown, whether or not it
// reserves its strip, so a desktop can give it a bar's place from the start.
TEST_P(ReservedEdge, MaxViewReservesTheDocksStripOfTheScreen) {
    const EdgeCase& c = GetParam();
    for (const char* maxView : {"Yes", "No"}) {
        SCOPED_TRACE(maxView);
        auto dock = StartDock(Ini(c.position, maxView), c.width, c.height);
        const bool reserves = maxView[0] == 'Y';
        if (reserves)
            EXPECT_EQ(Reserved(*dock), (std::vector{*DockReservation(*dock, c.edge, c.strip)}));
        else
            EXPECT_TRUE(Reserved(*dock).empty());
        std::optional<win16::SurfaceInfo> info = dock->DockSurfaceInfo();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->roleWhenFirstShown, win16::SurfaceRole::DesktopBar);
        const bool across = c.edge == ScreenEdge::Left || c.edge == ScreenEdge::Right;
        win16::DesktopBar bar{c.edge, across ? info->frame.width() : info->frame.height(),
                              std::nullopt};
        EXPECT_EQ(bar.thickness, 40) << "the whole window, its border off the screen included";
        if (reserves) bar.reserved = c.strip;
        EXPECT_EQ(info->bar, bar);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EdgesAndScreens, ReservedEdge,
    testing::Values(EdgeCase{"Right", 640, 480, ScreenEdge::Right, {602, 0, 640, 480}},
                    EdgeCase{"Left", 640, 480, ScreenEdge::Left, {0, 0, 40, 480}},
                    EdgeCase{"Top", 640, 480, ScreenEdge::Top, {0, 0, 640, 40}},
                    EdgeCase{"Bottom", 640, 480, ScreenEdge::Bottom, {0, 442, 640, 480}},
                    EdgeCase{"Right", 1024, 768, ScreenEdge::Right, {986, 0, 1024, 768}},
                    EdgeCase{"Left", 1024, 768, ScreenEdge::Left, {0, 0, 40, 768}},
                    EdgeCase{"Top", 1024, 768, ScreenEdge::Top, {0, 0, 1024, 40}},
                    EdgeCase{"Bottom", 1024, 768, ScreenEdge::Bottom, {0, 730, 1024, 768}}),
    [](const testing::TestParamInfo<EdgeCase>& info) {
        return std::string(info.param.position) + std::to_string(info.param.width);
    });

TEST(DockOnTheDesktop, WithoutMaxViewNothingIsReserved) {
    for (const char* maxView : {"No", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(maxView ? maxView : "no key");
        auto dock = StartDock(Ini("Left", maxView));
        EXPECT_TRUE(Reserved(*dock).empty());
        EXPECT_EQ(DockOptions.MaxView, 0);
    }
}

class MainOptionsMaxView : public testing::Test {
  protected:
    // Opens Main Options from slot 0, clicks the given controls, then OK.
    void ChooseInMainOptions(std::initializer_list<int> ids) {
        RECT dock{};
        GetWindowRect(hwndDock, &dock);
        dock_->run().click(dock.left + 20, dock.top + 20, 3);
        HWND hDlg = FindWindow("BorDlg", "Pellamor Main Options");
        ASSERT_NE(hDlg, nullptr);
        ASSERT_TRUE(IsWindowEnabled(GetDlgItem(hDlg, 405)));
        for (int id : ids) Click(hDlg, id);
        Click(hDlg, 10);
        ASSERT_EQ(FindWindow("BorDlg", "Pellamor Main Options"), nullptr);
    }
    void Click(HWND hDlg, int id) {
        RECT r{};
        GetWindowRect(GetDlgItem(hDlg, id), &r);
        dock_->run().click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    std::unique_ptr<DockRun> dock_;
};

// OK applies "Max View" at once, and the reservation follows the dock to its new edge.
TEST_F(MainOptionsMaxView, OkReservesMovesAndFreesTheEdge) {
    dock_ = StartDock(Ini("Right", "No"));
    ASSERT_TRUE(Reserved(*dock_).empty());
    ChooseInMainOptions({405});
    EXPECT_EQ(DockOptions.MaxView, 1);
    EXPECT_EQ(Reserved(*dock_),
              (std::vector{*DockReservation(*dock_, ScreenEdge::Right, {602, 0, 640, 480})}));
    ChooseInMainOptions({409});  // Left
    EXPECT_EQ(Reserved(*dock_),
              (std::vector{*DockReservation(*dock_, ScreenEdge::Left, {0, 0, 40, 480})}));
    ChooseInMainOptions({412});  // Bottom
    EXPECT_EQ(Reserved(*dock_),
              (std::vector{*DockReservation(*dock_, ScreenEdge::Bottom, {0, 442, 640, 480})}));
    ChooseInMainOptions({405});
    EXPECT_EQ(DockOptions.MaxView, 0);
    EXPECT_TRUE(Reserved(*dock_).empty());
    EXPECT_EQ(dock_->CloseAndJoin(), 0);
    EXPECT_EQ(KeyMap(dock_->Ini()["Main Options"])["MaxView"], "No");
}

// The display keeps a reservation its program did not give back; every way out gives it back.
TEST(DockOnTheDesktop, EndingTheDockGivesTheEdgeBack) {
    auto closed = StartDock(Ini("Top", "Yes"));
    ASSERT_EQ(Reserved(*closed).size(), 1u);
    EXPECT_EQ(closed->CloseAndJoin(), 0);
    EXPECT_TRUE(Reserved(*closed).empty()) << "closed by the desktop";
    closed.reset();  // one run at a time

    auto exited = StartDock(Ini("Top", "Yes"));
    ASSERT_EQ(Reserved(*exited).size(), 1u);
    exited->run().doubleClick(20, 20);
    HWND hAbout = FindWindow("BorDlg", "Pellamor");
    ASSERT_NE(hAbout, nullptr);
    RECT r{};
    GetWindowRect(GetDlgItem(hAbout, 407), &r);  // "Exit Dock"
    exited->run().click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_EQ(exited->Join(), 0);
    EXPECT_TRUE(Reserved(*exited).empty()) << "ended by Exit Dock";
}

}  // namespace
}  // namespace dock_test
