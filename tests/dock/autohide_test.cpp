// Auto Hide: a while after the pointer leaves the dock, it slides off its edge and leaves a
// 2-pixel line; the pointer on the line, a drop there or a hot key bring it back, and a dialog
// of the dock keeps it shown. Its timers run only while it waits or slides.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dock_run.h"
#include "dockids.h"

namespace dock_test {
namespace {

using win16::Rect;
using win16::Reservation;
using win16::ScreenEdge;

constexpr win16::Millis kDelay = 700;  // after the pointer left
constexpr win16::Millis kTick = 15;    // between the steps of a slide
constexpr int kSteps = 6;

struct EdgeCase {
    const char* position;
    int shownX, shownY;    // the window's corner on its edge
    int hiddenX, hiddenY;  // and hidden, 2 pixels left on the screen
    int lineX, lineY;      // a point of that line
    int awayX, awayY;      // a point off the dock
    int onX, onY;          // a point of the shown dock's band
};

constexpr EdgeCase kEdges[] = {
    {"Left", 0, 0, -38, 0, 0, 200, 300, 200, 20, 200},
    {"Right", 602, 0, 638, 0, 639, 200, 300, 200, 620, 200},
    {"Top", 0, 0, 0, -38, 300, 0, 300, 200, 300, 20},
    {"Bottom", 0, 442, 0, 478, 300, 479, 300, 200, 300, 460},
};

std::string Ini(const char* position, const char* more = "") {
    return std::string("[Main Options]\nPosition=") + position + "\nAutoHide=Yes\n" + more;
}

class AutoHide : public testing::TestWithParam<EdgeCase> {
  protected:
    void Start(const std::string& ini) {
        DockSetup setup;
        setup.ini = ini;
        dock_ = std::make_unique<DockRun>(setup);
    }
    win16::Point Corner() {
        Rect f = dock_->DockSurfaceInfo().value().frame;
        return {f.left, f.top};
    }
    // Lets a slide under way run to its end.
    void Slide() {
        for (int i = 0; i < kSteps; ++i) dock_->run().advanceClock(kTick);
    }
    void Hide() {
        dock_->run().advanceClock(kDelay);
        Slide();
    }
    bool Shown() { return Corner() == win16::Point{GetParam().shownX, GetParam().shownY}; }
    bool Hidden() { return Corner() == win16::Point{GetParam().hiddenX, GetParam().hiddenY}; }
    // Neither the wait nor a slide: a dock that sits has no timer.
    bool Idle() {
        BOOL waiting = TRUE, sliding = TRUE;
        dock_->OnLoop([&] {
            waiting = KillTimer(hwndDock, HIDE_TIMER);
            sliding = KillTimer(hwndDock, SLIDE_TIMER);
        });
        return !waiting && !sliding;
    }

    std::unique_ptr<DockRun> dock_;
};

TEST_P(AutoHide, TheDockHidesWhenThePointerLeavesAndComesBackToThePointerOnItsLine) {
    const EdgeCase& c = GetParam();
    Start(Ini(c.position));
    dock_->run().move(c.awayX, c.awayY);
    dock_->run().advanceClock(kDelay - 1);
    EXPECT_TRUE(Shown()) << "shown until the delay is over";
    dock_->run().advanceClock(1);
    Slide();
    EXPECT_TRUE(Hidden()) << "at " << Corner().x << ", " << Corner().y;
    EXPECT_TRUE(Idle()) << "hidden";
    dock_->run().move(c.lineX, c.lineY);
    dock_->run().advanceClock(kTick);
    EXPECT_FALSE(Hidden()) << "the slide back has begun";
    Slide();
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(Idle()) << "shown, with the pointer on it";
    dock_->run().move(c.awayX, c.awayY);
    Hide();
    EXPECT_TRUE(Hidden()) << "once the pointer left again";
}

TEST_P(AutoHide, APointerThatComesBackInTimeKeepsTheDockShown) {
    const EdgeCase& c = GetParam();
    Start(Ini(c.position));
    dock_->run().move(c.awayX, c.awayY);
    dock_->run().advanceClock(kDelay / 2);
    dock_->run().move(c.onX, c.onY);
    dock_->run().advanceClock(kDelay * 2);
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(Idle());
}

TEST_P(AutoHide, FilesDroppedOnTheLineShowTheDockAndTakeTheirSlot) {
    const EdgeCase& c = GetParam();
    Start(Ini(c.position));
    dock_->run().move(c.awayX, c.awayY);
    Hide();
    ASSERT_TRUE(Hidden());
    dock_->run().drop(c.lineX, c.lineY, {"/bin/sh"});
    Slide();
    EXPECT_TRUE(Shown());
    bool taken = false;
    for (const auto& [section, keys] : dock_->Ini())
        taken = taken || KeyMap(keys)["AppName"] == "Z:\\bin\\sh";
    EXPECT_TRUE(taken) << "the dropped program has a slot";
}

TEST_P(AutoHide, AHotKeyShowsTheDockUntilThePointerHasLeftAgain) {
    const EdgeCase& c = GetParam();
    Start(Ini(c.position, "[Slot 1]\nAppName=Z:\\bin\\true\n"));
    dock_->run().move(c.awayX, c.awayY);
    Hide();
    ASSERT_TRUE(Hidden());
    ASSERT_TRUE(dock_->run().pressHotKey(MOD_WIN, '1'));
    Slide();
    EXPECT_TRUE(Shown());
    Hide();
    EXPECT_TRUE(Hidden()) << "the pointer is elsewhere";
    EXPECT_TRUE(Idle());
}

INSTANTIATE_TEST_SUITE_P(Edges, AutoHide, testing::ValuesIn(kEdges),
                         [](const auto& info) { return std::string(info.param.position); });

// Another program's panel on the dock's edge: shown, the dock lies beside it; hidden, it crosses
// the panel's strip, and its line lies at the screen's edge, where the pointer stops.
struct PanelCase {
    const char* position;
    win16::DesktopBar panel;
    win16::Point shown, hidden;
    int lineX, lineY;
};

class AutoHideBesideAPanel : public testing::TestWithParam<PanelCase> {};

TEST_P(AutoHideBesideAPanel, TheHiddenDockLeavesItsLineAtTheScreensEdge) {
    const PanelCase& c = GetParam();
    DockSetup setup;
    setup.ini = Ini(c.position, "MaxView=Yes\n");
    DockRun dock(setup);
    dock.run().backend().setOtherDesktopBars({c.panel});
    dock.run().waitIdle();
    auto corner = [&] {
        Rect f = dock.DockSurfaceInfo().value().frame;
        return win16::Point{f.left, f.top};
    };
    EXPECT_EQ(corner(), c.shown) << "beside the panel";
    dock.run().move(300, 200);
    dock.run().advanceClock(kDelay);
    for (int i = 0; i < kSteps; ++i) dock.run().advanceClock(kTick);
    EXPECT_EQ(corner(), c.hidden) << "hidden, 2 pixels on the screen at its edge";
    dock.run().move(c.lineX, c.lineY);
    for (int i = 0; i < kSteps; ++i) dock.run().advanceClock(kTick);
    EXPECT_EQ(corner(), c.shown) << "the pointer on the line";
}

INSTANTIATE_TEST_SUITE_P(
    Panels, AutoHideBesideAPanel,
    testing::Values(
        PanelCase{"Bottom",
                  {ScreenEdge::Bottom, 30, Rect{0, 450, 640, 480}},
                  {0, 410},
                  {0, 478},
                  300,
                  479},
        PanelCase{"Left", {ScreenEdge::Left, 30, Rect{0, 0, 30, 480}}, {30, 0}, {-38, 0}, 0, 200}),
    [](const auto& info) { return std::string(info.param.position); });

TEST(AutoHideDialogs, ADialogOfTheDockKeepsItShownUntilItCloses) {
    DockSetup setup;
    setup.ini = Ini("Right");
    DockRun dock(setup);
    auto corner = [&] { return dock.DockSurfaceInfo().value().frame.left; };
    dock.run().click(622, 20, 3);
    HWND hDlg = FindWindow("BorDlg", "Pellamor Main Options");
    ASSERT_NE(hDlg, nullptr);
    dock.run().move(300, 200);
    dock.run().advanceClock(kDelay * 3);
    EXPECT_EQ(corner(), 602) << "shown while Main Options is open";
    RECT r{};
    GetWindowRect(GetDlgItem(hDlg, ID_CANCEL), &r);
    dock.run().click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_EQ(FindWindow("BorDlg", "Pellamor Main Options"), nullptr);
    dock.run().advanceClock(kDelay);
    for (int i = 0; i < kSteps; ++i) dock.run().advanceClock(kTick);
    EXPECT_EQ(corner(), 638) << "hidden once it closed, the pointer elsewhere";
}

// With "Max View" the edge keeps only the line free; without it nothing.
TEST(AutoHideDialogs, WithMaxViewOnlyTheLineIsReserved) {
    for (const char* maxView : {"Yes", "No"}) {
        SCOPED_TRACE(maxView);
        DockSetup setup;
        setup.ini = Ini("Right", (std::string("MaxView=") + maxView + "\n").c_str());
        DockRun dock(setup);
        std::vector<Reservation> reserved = dock.run().backend().reservations();
        if (maxView[0] == 'Y') {
            ASSERT_EQ(reserved.size(), 1u);
            EXPECT_EQ(reserved[0].strip, (Rect{638, 0, 640, 480}));
        } else {
            EXPECT_TRUE(reserved.empty());
        }
        std::optional<win16::SurfaceInfo> info = dock.DockSurfaceInfo();
        ASSERT_TRUE(info && info->bar);
        EXPECT_TRUE(info->bar->autoHide);
    }
}

// Off by default, and then not in the profile; Main Options switches it, and the profile keeps
// it until it is switched off again.
TEST(AutoHideDialogs, MainOptionsSwitchesItAndTheProfileKeepsIt) {
    DockSetup setup;
    setup.ini = "[Main Options]\nPosition=Right\n";
    DockRun dock(setup);
    dock.run().move(300, 200);
    dock.run().advanceClock(kDelay * 3);
    EXPECT_EQ(dock.DockSurfaceInfo().value().frame.left, 602) << "off by default";
    dock.run().click(622, 20, 3);
    HWND hDlg = FindWindow("BorDlg", "Pellamor Main Options");
    ASSERT_NE(hDlg, nullptr);
    EXPECT_FALSE(IsDlgButtonChecked(hDlg, IDD_AUTOHIDE));
    for (int id : {IDD_AUTOHIDE, ID_OK}) {
        RECT r{};
        GetWindowRect(GetDlgItem(hDlg, id), &r);
        dock.run().click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    EXPECT_EQ(KeyMap(dock.Ini()["Main Options"])["AutoHide"], "Yes");
    dock.run().move(300, 200);
    dock.run().advanceClock(kDelay);
    for (int i = 0; i < kSteps; ++i) dock.run().advanceClock(kTick);
    EXPECT_EQ(dock.DockSurfaceInfo().value().frame.left, 638);
    dock.run().move(639, 20);
    for (int i = 0; i < kSteps; ++i) dock.run().advanceClock(kTick);
    dock.run().click(622, 20, 3);
    hDlg = FindWindow("BorDlg", "Pellamor Main Options");
    ASSERT_NE(hDlg, nullptr) << "the dock came back for the right click";
    EXPECT_TRUE(IsDlgButtonChecked(hDlg, IDD_AUTOHIDE));
    for (int id : {IDD_AUTOHIDE, ID_OK}) {
        RECT r{};
        GetWindowRect(GetDlgItem(hDlg, id), &r);
        dock.run().click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    EXPECT_EQ(dock.CloseAndJoin(), 0);
    EXPECT_EQ(KeyMap(dock.Ini()["Main Options"]).count("AutoHide"), 0u);
}

}  // namespace
}  // namespace dock_test
