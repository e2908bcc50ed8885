// The tool-tip control: when a tip shows and for which tool, what it says, where it stands,
// and every way it goes again; with the pointer off the tools no timer is left running.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "user_fixture.h"

namespace win16::test {
namespace {

constexpr int kDelay = 500;  // the double-click time

// A window at (100, 100) with two tools side by side, 40 pixels wide: "left" with its own
// text, and one whose text the window gives when asked.
class TooltipTest : public UserTest {
  protected:
    void SetUp() override {
        InitCommonControls();
        registerClass("Tools");
        window = popup("Tools", 100, 100, 200, 60);  // client area from (101, 101)
        tip = CreateWindow(TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, nullptr,
                           nullptr);
        ASSERT_NE(tip, nullptr);
        add(1, {0, 0, 40, 40}, const_cast<LPSTR>("left"));
        add(2, {40, 0, 80, 40}, LPSTR_TEXTCALLBACK);
        handler = [this](HWND, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (msg != WM_NOTIFY) return std::nullopt;
            if (reinterpret_cast<NMHDR*>(lParam)->code != TTN_GETDISPINFO) return 0;  // TTN_SHOW
            auto* info = reinterpret_cast<NMTTDISPINFO*>(lParam);
            ++asked;
            if (info->hdr.idFrom == 2) info->lpszText = const_cast<LPSTR>(answer.c_str());
            return 0;
        };
        pump();
    }
    void add(UINT_PTR id, RECT rect, LPSTR text) {
        TOOLINFO ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = TTF_SUBCLASS;
        ti.hwnd = window;
        ti.uId = id;
        ti.rect = rect;
        ti.lpszText = text;
        ASSERT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    }
    // The pointer at client point (x, y) of the window, or anywhere on the screen.
    void over(int x, int y) { at(101 + x, 101 + y); }
    void at(int x, int y) {
        pointer(EventKind::PointerMove, x, y);
        pump();
    }
    void button(EventKind kind, int x, int y) {
        pointer(kind, 101 + x, 101 + y, 1);
        pump();
    }
    void wait(Millis ms) {
        headless->advanceClock(ms);
        pump();
    }
    // The tip on the display: its text, or nothing when it is hidden.
    std::optional<std::string> shown() const {
        if (!surface(tip).visible) return std::nullopt;
        char text[128] = "";
        SendMessage(tip, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        return std::string(text);
    }
    Rect tipFrame() const { return surface(tip).frame; }

    HWND window = nullptr;
    HWND tip = nullptr;
    std::string answer = "asked";
    int asked = 0;
};

TEST_F(TooltipTest, ATipShowsOnceThePointerRestsOnAToolForTheDelay) {
    over(10, 10);
    wait(kDelay - 100);
    over(12, 11);  // still moving: the delay starts again
    wait(kDelay - 1);
    EXPECT_FALSE(shown());
    wait(1);
    EXPECT_EQ(shown(), "left");
    const Rect frame = tipFrame();
    EXPECT_EQ(frame.left, 101 + 12) << "at the pointer";
    EXPECT_EQ(frame.top, 101 + 11 + 20) << "below it";
    EXPECT_TRUE(surface(tip).topmost);
    EXPECT_NE(GetActiveWindow(), tip) << "a tip never takes the activation";
}

TEST_F(TooltipTest, TheTextOfACallbackToolIsAskedEachTimeItShows) {
    over(50, 10);
    wait(kDelay);
    EXPECT_EQ(shown(), "asked");
    over(10, 10);
    EXPECT_FALSE(shown()) << "another tool: the tip starts over";
    answer = "asked again";
    over(50, 10);
    wait(kDelay);
    EXPECT_EQ(shown(), "asked again");
    EXPECT_EQ(asked, 2);
}

// Each way a shown tip goes: the tip is hidden, and whether the same tool shows it again
// before the pointer has left it.
class TooltipEnding;
struct Ending {
    const char* name;
    std::function<void(TooltipEnding&)> end;
    bool showsAgainOnTheSameTool;
};

class TooltipEnding : public TooltipTest, public testing::WithParamInterface<Ending> {
  public:
    void pointerOver(int x, int y) { over(x, y); }
    void pointerAt(int x, int y) { at(x, y); }
    void click(int x, int y) {
        button(EventKind::ButtonDown, x, y);
        button(EventKind::ButtonUp, x, y);
    }
    void time(Millis ms) { wait(ms); }
    void pop() {
        SendMessage(tip, TTM_POP, 0, 0);
        pump();
    }
};

TEST_P(TooltipEnding, HidesTheTip) {
    over(10, 10);
    wait(kDelay);
    ASSERT_EQ(shown(), "left");
    GetParam().end(*this);
    EXPECT_FALSE(shown());
    over(11, 11);
    wait(kDelay);
    EXPECT_EQ(shown().has_value(), GetParam().showsAgainOnTheSameTool);
}

INSTANTIATE_TEST_SUITE_P(
    Tooltip, TooltipEnding,
    testing::Values(
        Ending{"AClick", [](TooltipEnding& t) { t.click(10, 10); }, false},
        Ending{"TheAutoPop", [](TooltipEnding& t) { t.time(10 * kDelay); }, false},
        Ending{"TTM_POP", [](TooltipEnding& t) { t.pop(); }, true},
        Ending{"ThePointerLeavingTheWindow", [](TooltipEnding& t) { t.pointerAt(500, 400); }, true},
        Ending{"ThePointerLeavingTheTool", [](TooltipEnding& t) { t.pointerOver(150, 10); }, true}),
    [](const testing::TestParamInfo<Ending>& info) { return info.param.name; });

TEST_F(TooltipTest, NoTipWhileAButtonIsHeldAndNoTimerWhileThePointerIsAway) {
    over(10, 10);
    button(EventKind::ButtonDown, 10, 10);
    over(50, 10);  // a drag onto the other tool
    wait(kDelay);
    EXPECT_FALSE(shown());
    button(EventKind::ButtonUp, 50, 10);
    at(500, 400);
    EXPECT_FALSE(platform->queue().nextTimerDue()) << "nothing wakes the loop";
    over(10, 10);
    EXPECT_TRUE(platform->queue().nextTimerDue()) << "back on a tool, the delay runs";
}

TEST_F(TooltipTest, ATipNearTheScreensEdgeStaysOnIt) {
    SetWindowPos(window, nullptr, 600, 440, 40, 40, SWP_NOZORDER);
    pump();
    at(631, 471);  // client (30, 30), on a 640 x 480 screen
    wait(kDelay);
    ASSERT_EQ(shown(), "left");
    const Rect frame = tipFrame();
    EXPECT_LE(frame.right, 640);
    EXPECT_LE(frame.bottom, 441) << "above the tool, neither over it nor below the screen";
    EXPECT_EQ(frame.left, 640 - frame.width()) << "at the pointer, as far as the screen goes";
}

TEST_F(TooltipTest, AMovedToolTipsWhereItNowIsAndADeletedOneNowhere) {
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = window;
    ti.uId = 1;
    ti.rect = {100, 0, 140, 40};
    SendMessage(tip, TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
    over(10, 10);
    wait(kDelay);
    EXPECT_FALSE(shown()) << "nothing is left there";
    over(110, 10);
    wait(kDelay);
    EXPECT_EQ(shown(), "left");
    ti.uId = 2;
    SendMessage(tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    over(50, 10);
    wait(kDelay);
    EXPECT_FALSE(shown());
    EXPECT_EQ(asked, 0);
}

// A tip is shown over windows of ours: another program's window, a window all the same, is
// refused as a tool's window, as a window that is gone is.
TEST_F(TooltipTest, ToolsAreOnlyOnWindowsOfOurs) {
    headless->otherPrograms().addWindow(
        ForeignWindowDescription{"Other", "other", {0, 0, 50, 50}, 0, true, true});
    HWND other = GetActiveWindow();
    ASSERT_TRUE(IsWindow(other));
    HWND gone = popup("Tools", 0, 0, 10, 10);
    DestroyWindow(gone);
    for (HWND hwnd : {other, gone}) {
        TOOLINFO ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = hwnd;
        ti.uId = 3;
        ti.lpszText = const_cast<LPSTR>("other");
        EXPECT_FALSE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    }
    EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
}

}  // namespace
}  // namespace win16::test
