/*
 * Tests how pointer, key and capture events become window messages. A test builds popups, injects
 * events into the headless platform and pumps; it then checks what the fixture recorded in `seen`,
 * what pump returned or what the window calls report. Windows are pumped and `seen` is emptied
 * before the input under test wherever creation messages would disturb the check. Events injected
 * between two pumps wait together, which the tests of merging, double clicks and late routing
 * depend on. Popups here have a border of one pixel, so a client coordinate is the pointer's
 * position less the window's, less 1.
 */
#include <functional>
#include <map>

#include "user_fixture.h"

namespace win16::test {
namespace {

using InputTest = UserTest;

TEST_F(InputTest, TheUpperWindowUnderThePointerGetsTheClick) {
    registerClass("c");
    HWND low = popup("c", 0, 0, 100, 100);
    HWND high = popup("c", 50, 50, 100, 100);
    pump();
    seen.clear();
    pointer(EventKind::ButtonDown, 60, 60, 1);
    pump();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().hwnd, high);
    // 60 - 50 - 1 for the border gives 9 on both axes.
    EXPECT_EQ(seen.back().lParam, MAKELPARAM(9, 9));

    // The flags make the four zeros count for nothing; only the stacking changes. The release then
    // goes to the window now on top, since a press alone does not capture the pointer.
    SetWindowPos(low, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    pointer(EventKind::ButtonUp, 60, 60, 1);
    pump();
    EXPECT_EQ(seen.back().hwnd, low);
    EXPECT_EQ(seen.back().message, WM_LBUTTONUP);
    EXPECT_EQ(seen.back().wParam, 0u);

    seen.clear();
    pointer(EventKind::ButtonDown, 0, 0, 1);  // on the border: the platform's, not the program's
    pointer(EventKind::ButtonDown, 300, 300, 1);  // on no window
    pump();
    EXPECT_TRUE(seen.empty());
}

// One pair of clicks and a third press: `gap` passes between the first release and the second
// press, `dx` shifts the later events sideways, and `expected` holds the button messages of all
// five.
struct ClickCase {
    const char* name;
    UINT classStyle;
    Millis gap;
    int dx;
    std::vector<UINT> expected;
    Millis late = 0;  // the second click is read only this long after it was given
};

class DoubleClickTest : public UserTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(DoubleClickTest, SecondPressBecomesADoubleClickOnlyWhenCloseEnough) {
    const ClickCase& c = GetParam();
    registerClass("c", c.classStyle);
    HWND h = popup("c", 0, 0, 100, 100);
    pump();
    headless->advanceClock(1000);  // the presses' times: 0 would be none
    pointer(EventKind::ButtonDown, 20, 20, 1);
    pointer(EventKind::ButtonUp, 20, 20, 1);
    pump();
    headless->advanceClock(c.gap);
    pointer(EventKind::ButtonDown, 20 + c.dx, 20, 1);
    pointer(EventKind::ButtonUp, 20 + c.dx, 20, 1);
    // After a double click this press is plain again; after a second press that came too late or
    // too far, that one counts as the first and this one completes the pair.
    pointer(EventKind::ButtonDown, 20 + c.dx, 20, 1);  // a third press starts over
    // The clock moves after the events are injected but before they are read, so the interval must
    // be measured from the times the events carry.
    headless->advanceClock(c.late);
    pump();
    std::vector<UINT> got = messagesTo(h);
    // Leaves just the button messages, whose order is what the cases compare.
    std::erase_if(got, [](UINT m) { return m == WM_PAINT || m == WM_CREATE || m == WM_SETCURSOR; });
    EXPECT_EQ(got, c.expected);
}

const int kMs = Settings{}.doubleClickMillis;
const int kDist = Settings{}.doubleClickDistance;

// Quick sits exactly on both limits, which still count as close enough; TooLate and TooFar go one
// past a single limit. Without CS_DBLCLKS no press turns into a double click.
INSTANTIATE_TEST_SUITE_P(
    Input, DoubleClickTest,
    ::testing::Values(
        ClickCase{"Quick",
                  CS_DBLCLKS,
                  kMs,
                  kDist,
                  {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN}},
        ClickCase{"TooLate",
                  CS_DBLCLKS,
                  kMs + 1,
                  0,
                  {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}},
        ClickCase{"ReadLate",  // a window manager held the second press for a while
                  CS_DBLCLKS,
                  0,
                  0,
                  {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN},
                  kMs + 200},
        ClickCase{"TooFar",
                  CS_DBLCLKS,
                  10,
                  kDist + 1,
                  {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}},
        ClickCase{"ClassWithoutDoubleClicks",
                  0,
                  10,
                  0,
                  {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, MovesWaitingTogetherMergeIntoTheLatest) {
    registerClass("c");
    HWND h = popup("c", 0, 0, 100, 100);
    pump();
    pointer(EventKind::PointerMove, 10, 10);
    pointer(EventKind::PointerMove, 20, 10);
    pointer(EventKind::PointerMove, 30, 10);
    // The press splits the waiting moves into two groups, 10 to 30 and 40 to 50, and each group
    // shrinks to its last position: six events, three messages.
    pointer(EventKind::ButtonDown, 30, 10, 1);
    pointer(EventKind::PointerMove, 40, 10);
    pointer(EventKind::PointerMove, 50, 10);
    std::vector<MSG> got = pump();
    std::erase_if(got, [&](const MSG& m) { return m.hwnd != h; });
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(got[0].lParam, MAKELPARAM(29, 9));
    EXPECT_EQ(got[1].message, WM_LBUTTONDOWN) << "a press keeps its place between the moves";
    EXPECT_EQ(got[2].lParam, MAKELPARAM(49, 9));
    // The surviving move reports the button as held, since it comes after the press.
    EXPECT_EQ(got[2].wParam, MK_LBUTTON);
}

// What a click on window A does to the windows (A 0..100, B 200..300 on the same row, C
// hidden over B), and who must then hear a press on B that waited behind A's release.
struct WaitingPressCase {
    const char* name;
    // May be null, as the test checks it before the call; onReleaseOfA is called unchecked and
    // must be set.
    std::function<void(HWND a)> onPressOfA;
    std::function<void(HWND b, HWND c)> onReleaseOfA;
    char hears;  // 'A', 'B', 'C', or 0 for no window
};

// GoogleTest finds this by argument lookup and prints the name in failures instead of the raw
// bytes of the functions.
void PrintTo(const WaitingPressCase& c, std::ostream* os) {
    *os << c.name;
}

class WaitingPressTest : public UserTest, public ::testing::WithParamInterface<WaitingPressCase> {};

// Input is routed when the program takes it, not when it arrived: the release on A and the
// press on B reach the queue together, and A's release handler changes the windows first.
TEST_P(WaitingPressTest, GoesWhereTheEarlierMessagesLeftTheWindows) {
    const WaitingPressCase& c = GetParam();
    registerClass("c");
    HWND a = popup("c", 0, 0, 100, 100);
    HWND b = popup("c", 200, 0, 100, 100);
    // Spans 150 to 350 and so covers all of B: once shown, it takes a press at 250.
    HWND over = popup("c", 150, 0, 200, 100, 0);
    pump();
    handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h == a && m == WM_LBUTTONDOWN && c.onPressOfA) c.onPressOfA(a);
        if (h == a && m == WM_LBUTTONUP) c.onReleaseOfA(b, over);
        return std::nullopt;
    };
    pointer(EventKind::ButtonDown, 50, 50, 1);
    // Pumped alone, so a capture taken in A's press handler is in force before the release and the
    // next press are queued.
    pump();
    seen.clear();
    pointer(EventKind::ButtonUp, 50, 50, 1);
    pointer(EventKind::ButtonDown, 250, 50, 1);
    pump();
    // Collects every press, so one delivered twice or to a second window fails too; an empty list
    // is expected when nobody should hear it.
    std::vector<HWND> pressed;
    for (const Seen& s : seen)
        if (s.message == WM_LBUTTONDOWN) pressed.push_back(s.hwnd);
    std::map<char, HWND> windows{{'A', a}, {'B', b}, {'C', over}};
    EXPECT_EQ(pressed, c.hears ? std::vector<HWND>{windows[c.hears]} : std::vector<HWND>{});
}

// With the capture kept, A hears a press at 250 though it ends at 100; with it released, the
// position decides and B hears it. A disabled B swallows the press, and a window shown over B
// takes it.
INSTANTIATE_TEST_SUITE_P(
    Input, WaitingPressTest,
    ::testing::Values(WaitingPressCase{"CaptureEndedByTheRelease", [](HWND a) { SetCapture(a); },
                                       [](HWND, HWND) { ReleaseCapture(); }, 'B'},
                      WaitingPressCase{"CaptureKeptPastTheRelease", [](HWND a) { SetCapture(a); },
                                       [](HWND, HWND) {}, 'A'},
                      WaitingPressCase{"WindowDisabledByTheRelease", nullptr,
                                       [](HWND b, HWND) { EnableWindow(b, FALSE); }, 0},
                      WaitingPressCase{"WindowShownOverItByTheRelease", nullptr,
                                       [](HWND, HWND over) { ShowWindow(over, SW_SHOW); }, 'C'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, CaptureRoutesThePointerWithNegativeClientCoordinates) {
    registerClass("c");
    HWND dock = popup("c", 602, 0, 40, 482);
    HWND other = popup("c", 0, 0, 100, 100);
    pump();
    seen.clear();
    SetCapture(dock);
    // SetCapture must also reach the platform, or moves outside the window would not be reported
    // to it.
    EXPECT_EQ(headless->pointer().grab, toValue(dock));
    pointer(EventKind::PointerMove, 50, 30);
    pump();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].hwnd, dock);
    // 50 - 603 is -553, where 603 is the window's left edge plus its border. The macro keeps the
    // sign, while LOWORD would give 64983.
    EXPECT_EQ(GET_X_LPARAM(seen[0].lParam), 50 - 603);
    EXPECT_EQ(GET_Y_LPARAM(seen[0].lParam), 29);

    Event lost;
    lost.kind = EventKind::CaptureLost;
    headless->inject(lost);
    // Queued behind the loss, so the capture must be gone by the time this press is routed: it
    // goes by position to the window at 0, 0.
    pointer(EventKind::ButtonDown, 50, 30, 1);
    pump();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(seen.back().hwnd, other);
    EXPECT_EQ(seen.back().message, WM_LBUTTONDOWN);
    EXPECT_EQ(seen.back().wParam, MK_LBUTTON);
    EXPECT_EQ(seen.back().lParam, MAKELPARAM(49, 29));
}

// A drag hears when its capture goes, whoever takes it, and only then.
TEST_F(InputTest, TheWindowLosingTheCaptureHearsWhoTookIt) {
    registerClass("c");
    HWND dock = popup("c", 0, 0, 100, 100);
    HWND box = popup("c", 200, 0, 100, 100);
    pump();
    // Reading also empties `seen`, so a check covers only what happened since the one before.
    auto changes = [&] {
        std::vector<std::pair<HWND, LPARAM>> out;
        for (const Seen& s : seen)
            if (s.message == WM_CAPTURECHANGED) out.emplace_back(s.hwnd, s.lParam);
        seen.clear();
        return out;
    };
    using Changes = std::vector<std::pair<HWND, LPARAM>>;
    // A surface of 0 names no window and hits whichever holds the capture, as the last call in
    // this test shows; any other value must match the holder.
    auto lose = [&](SurfaceId surface) {
        Event ev;
        ev.kind = EventKind::CaptureLost;
        ev.surface = surface;
        headless->inject(ev);
        pump();
    };

    seen.clear();
    SetCapture(dock);
    SetCapture(dock);
    EXPECT_EQ(changes(), Changes{}) << "taking the capture, or taking it again, says nothing";
    SetCapture(box);
    // There is no pump before this check, so the message has to arrive within SetCapture itself.
    // Its lParam names the new holder, and is 0 below where no window takes over.
    EXPECT_EQ(changes(), (Changes{{dock, reinterpret_cast<LPARAM>(box)}}));
    lose(toValue(dock));
    EXPECT_EQ(changes(), Changes{}) << "a loss reported for a surface that no longer holds it";
    EXPECT_EQ(GetCapture(), box);
    lose(toValue(box));
    EXPECT_EQ(changes(), (Changes{{box, 0}}));
    EXPECT_EQ(GetCapture(), nullptr);
    lose(0);
    EXPECT_EQ(changes(), Changes{}) << "nothing held, nothing lost";

    SetCapture(dock);
    ReleaseCapture();
    EXPECT_EQ(changes(), Changes{}) << "letting go is the window's own doing";

    // The procedure sees the capture already gone and may take it back.
    SetCapture(dock);
    std::vector<HWND> heldDuring;
    handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_CAPTURECHANGED) return std::nullopt;
        heldDuring.push_back(GetCapture());
        // Only the first call takes the capture back, so a repeated notice could not set off an
        // endless exchange; the single null entry expected below shows that none came.
        if (heldDuring.size() == 1) SetCapture(h);
        return 0;
    };
    lose(0);
    EXPECT_EQ(heldDuring, std::vector<HWND>{nullptr});
    EXPECT_EQ(GetCapture(), dock);
    EXPECT_EQ(headless->pointer().grab, toValue(dock));
}

TEST_F(InputTest, TheClassCursorComesBackOutsideACapture) {
    // Made-up handle values: the test only compares them and draws nothing with them.
    const HCURSOR classCursor = fromValue<HCURSOR>(0x70010001u);
    const HCURSOR programCursor = fromValue<HCURSOR>(0x70010002u);
    registerClass("c", 0, nullptr, classCursor);
    HWND h = popup("c", 0, 0, 100, 100);
    pump();
    SetCapture(h);
    SetCursor(programCursor);
    pointer(EventKind::PointerMove, 10, 10);
    pump();
    // SetCursor returns the cursor it replaces, which makes it the way to read the current one.
    EXPECT_EQ(SetCursor(programCursor), programCursor) << "a capture keeps the program's cursor";
    ReleaseCapture();
    // The class cursor returns with a pointer move, not with ReleaseCapture, so the test needs
    // this one before it looks again.
    pointer(EventKind::PointerMove, 12, 10);
    pump();
    EXPECT_EQ(SetCursor(programCursor), classCursor);
}

TEST_F(InputTest, DisabledWindowsGetNoInput) {
    registerClass("c");
    HWND h = popup("c", 0, 0, 100, 100);
    HWND child =
        CreateWindow("c", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, h, nullptr, nullptr, nullptr);
    // Puts the focus on the child, so that the key below has a window to go to if the disabled
    // parent did not stop it.
    SetFocus(child);
    pump();
    // EnableWindow tells whether the window was disabled before: false here, true when it is
    // enabled again below.
    EXPECT_FALSE(EnableWindow(h, FALSE));
    EXPECT_FALSE(IsWindowEnabled(h));
    // The child keeps its own enabled state, yet its input is blocked through the parent.
    EXPECT_TRUE(IsWindowEnabled(child));
    seen.clear();
    pointer(EventKind::ButtonDown, 50, 50, 1);
    pointer(EventKind::ButtonDown, 15, 15, 1);  // on the child of the disabled window
    Event key;
    key.kind = EventKind::KeyDown;
    key.key = VK_SPACE;
    headless->inject(key);
    pump();
    // Key and client mouse messages are numbered from WM_KEYDOWN up, so this bars them while
    // letting through lower ones.
    for (const Seen& s : seen) EXPECT_LT(s.message, WM_KEYDOWN) << s.message;

    EXPECT_TRUE(EnableWindow(h, TRUE));
    seen.clear();
    pointer(EventKind::ButtonDown, 15, 15, 1);
    pump();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().hwnd, child);
    // 15 less the parent's border of 1 and the child's offset of 10 is 4; the child has no border
    // of its own.
    EXPECT_EQ(seen.back().lParam, MAKELPARAM(4, 4));
}

}  // namespace
}  // namespace win16::test
