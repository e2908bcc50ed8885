/*
 * Exercises top-level and child windows through the Windows calls a program would make, then
 * compares the answers with what the headless backend and the window manager hold. Most tests
 * register a class on the fixture's recording procedure, create windows, and read either the
 * recorded messages or the display's surfaces. Other programs' windows are simulated by the
 * backend, whose capabilities decide how much of them the calls may reach. The remaining tests
 * cover stacking, activation, drawing size, window text, system metrics and the cursor count.
 */
#include <algorithm>

#include "user/window_manager.h"
#include "user_fixture.h"

namespace win16::test {
namespace {

using WindowTest = UserTest;

TEST_F(WindowTest, CreateHandsTheCreationRecordToWmCreate) {
    ASSERT_NE(registerClass("Dock Class"), 0);
    EXPECT_EQ(registerClass("DOCK class"), 0) << "class names ignore case";
    int marker = 7;
    HINSTANCE inst = fromValue<HINSTANCE>(0x20010000u);
    // A copy, because the record behind lParam serves only while WM_CREATE is being handled; the
    // checks come after CreateWindow has returned.
    std::optional<CREATESTRUCT> got;
    handler = [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_CREATE) got = *reinterpret_cast<CREATESTRUCT*>(l);
        return std::nullopt;
    };
    HWND h = CreateWindow("dock CLASS", "Dock", WS_POPUP | WS_VISIBLE | WS_BORDER, 602, 0, 40, 482,
                          nullptr, nullptr, inst, &marker);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->lpCreateParams, &marker);
    EXPECT_EQ(got->hInstance, inst);
    EXPECT_EQ(got->x, 602);
    EXPECT_EQ(got->y, 0);
    EXPECT_EQ(got->cx, 40);
    EXPECT_EQ(got->cy, 482);
    EXPECT_EQ(got->style, WS_POPUP | WS_VISIBLE | WS_BORDER);

    // The window rectangle is in screen coordinates, so right is 602 + 40 = 642, past the
    // 640-pixel screen and not clipped to it. The client rectangle starts at 0 and loses a
    // one-pixel border on each side: 40 - 2 = 38 and 482 - 2 = 480.
    RECT wr, cr;
    GetWindowRect(h, &wr);
    GetClientRect(h, &cr);
    EXPECT_EQ(wr.left, 602);
    EXPECT_EQ(wr.right, 642);
    EXPECT_EQ(wr.bottom, 482);
    EXPECT_EQ(cr.right, 38);
    EXPECT_EQ(cr.bottom, 480);
    EXPECT_EQ(FindWindow("DOCK CLASS", "Dock"), h);
    EXPECT_EQ(FindWindow(nullptr, "Dock"), h);
    EXPECT_EQ(FindWindow("Dock Class", "Other"), nullptr);
    EXPECT_TRUE(surface(h).visible);
    EXPECT_EQ(surface(h).className, "Dock Class");
}

// Another copy's dock lives in another process: FindWindow names it when none of ours
// matches, and ShowWindow brings it into view; nothing else takes its handle for ours.
TEST_F(WindowTest, FindWindowReachesAnotherProgramsWindowWhenNoneOfOursMatches) {
    // Hidden to begin with, so that ShowWindow below has something to change. The second window
    // has the same title but another class, which a search by both must pass over.
    std::uint64_t running =
        headless->otherPrograms().addWindow("Pellamor v1.0", "Pellamor v1.0", false);
    headless->otherPrograms().addWindow("Other", "Pellamor v1.0", true);
    HWND found = FindWindow("PELLAMOR V1.0", "Pellamor v1.0");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(FindWindow("pellamor v1.0", nullptr), found) << "the same window, the same handle";
    EXPECT_EQ(FindWindow("Pellamor v1.0", "pellamor v1.0"), nullptr) << "titles match exactly";
    EXPECT_EQ(FindWindow("Nobody", nullptr), nullptr);

    // ShowWindow returns whether the window was visible before the call, not whether the call
    // succeeded: FALSE for this first show, TRUE for the hide that follows.
    EXPECT_FALSE(ShowWindow(found, SW_SHOW)) << "it was hidden";
    EXPECT_TRUE(headless->otherPrograms().window(running)->visible);
    EXPECT_EQ(headless->otherPrograms().window(running)->raised, 1);
    EXPECT_TRUE(ShowWindow(found, SW_HIDE));
    EXPECT_FALSE(headless->otherPrograms().window(running)->visible);

    EXPECT_TRUE(IsWindow(found)) << "another program's window is a window";
    EXPECT_FALSE(DestroyWindow(found)) << "but not ours to destroy";
    EXPECT_EQ(SendMessage(found, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(ShowWindow(fromValue<HWND>(toValue(found) + 1), SW_SHOW)) << "a forged handle";
    // Still 1 from the single SW_SHOW: neither hiding the window nor the forged handle raised it.
    EXPECT_EQ(headless->otherPrograms().window(running)->raised, 1);

    registerClass("Pellamor v1.0");
    HWND ours = CreateWindow("Pellamor v1.0", "Pellamor v1.0", WS_POPUP, 0, 0, 40, 40, nullptr,
                             nullptr, nullptr, nullptr);
    EXPECT_EQ(FindWindow("Pellamor v1.0", "Pellamor v1.0"), ours) << "our own come first";
    // MAKEINTRESOURCE puts a small number where the name pointer goes, so it must be recognised
    // before anything reads it as a string.
    EXPECT_EQ(FindWindow(MAKEINTRESOURCE(1), nullptr), nullptr) << "an atom names no foreign class";
}

// A desktop may keep other programs' windows from us, or show them but keep their places: the
// calls that need what it withholds fail as Windows fails them, with ERROR_ACCESS_DENIED,
// and our own windows are answered as ever.
TEST_F(WindowTest, CallsOnOtherProgramsWindowsFailWithAccessDeniedWhereTheDesktopWithholdsThem) {
    // The same window is tried under three sets of capabilities: seen but not placed, hidden
    // altogether, then seen and placed. The handle found at the start is kept throughout.
    ForeignWindowDescription window;
    window.className = "Editor";
    window.title = "Editor";
    window.frame = {300, 300, 400, 400};
    std::uint64_t id = headless->otherPrograms().addWindow(window);
    headless->otherPrograms().setActiveWindow(id);
    HWND editor = FindWindow("Editor", nullptr);
    ASSERT_NE(editor, nullptr);
    registerClass("Mine");
    HWND mine = popup("Mine", 0, 0, 50, 50);
    RECT r{};

    headless->setCapabilities({.otherWindows = true, .globalHotKeys = true});  // not placed
    // Cleared before each call under test, so that an ERROR_ACCESS_DENIED left by an earlier call
    // cannot pass for this one's.
    SetLastError(0);
    EXPECT_FALSE(GetWindowRect(editor, &r));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    SetLastError(0);
    EXPECT_FALSE(SetWindowPos(editor, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(headless->otherPrograms().window(id)->frame, window.frame) << "left where it was";
    SetLastError(0);
    // The point lies inside the editor's frame, 300 to 400 both ways, and outside `mine`. The
    // answer is null with an error, since the desktop does not say where the editor is; (10, 10)
    // needs only our own windows and succeeds.
    EXPECT_EQ(WindowFromPoint({350, 350}), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(WindowFromPoint({10, 10}), mine) << "our own are found as ever";
    EXPECT_EQ(FindWindow("Editor", nullptr), editor) << "found and shown, only not placed";
    EXPECT_EQ(GetActiveWindow(), editor);
    EXPECT_TRUE(IsWindow(editor));

    headless->setCapabilities({.globalHotKeys = true});  // hidden altogether
    SetLastError(0);
    EXPECT_EQ(FindWindow("Editor", nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(FindWindow("Mine", nullptr), mine);
    SetLastError(0);
    EXPECT_FALSE(ShowWindow(editor, SW_SHOW));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The refused ShowWindow never got as far as the other program's window.
    EXPECT_EQ(headless->otherPrograms().window(id)->raised, 0);
    EXPECT_FALSE(IsWindow(editor));
    EXPECT_EQ(GetParent(editor), nullptr);
    EXPECT_NE(GetActiveWindow(), editor) << "the active window is one of ours or none";

    // With both capabilities back, the old handle works again: being hidden did not use it up.
    headless->setCapabilities({.otherWindows = true, .placeOtherWindows = true});
    EXPECT_TRUE(GetWindowRect(editor, &r));
    EXPECT_EQ(r.left, 300);
}

// A handler answering -1 to WM_CREATE makes CreateWindow return null. The window existed by then,
// so it is still told WM_DESTROY, and its handle can be had only from the recorded messages.
TEST_F(WindowTest, CreationRefusedByWmCreateLeavesNoWindow) {
    registerClass("c");
    handler = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CREATE) return -1;
        return std::nullopt;
    };
    EXPECT_EQ(popup("c", 0, 0, 50, 50), nullptr);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(seen.back().hwnd));
    EXPECT_TRUE(headless->surfaces().empty());
    EXPECT_EQ(FindWindow("c", nullptr), nullptr);
}

// The timer, the posted message and the capture are set up first so that each has something to
// lose when the window goes. Capture is held by the child, so destroying the parent must release
// it too, both in GetCapture and in the backend's grab.
TEST_F(WindowTest, DestroyTellsTheWindowThenItsChildrenAndMakesEveryHandleStale) {
    registerClass("c");
    HWND top = popup("c", 0, 0, 100, 100);
    HWND child = CreateWindow("c", "", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, top, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(child, nullptr);
    SetTimer(top, 1, 100, nullptr);
    PostMessage(top, WM_USER, 0, 0);
    SetCapture(child);
    seen.clear();

    ASSERT_TRUE(DestroyWindow(top));
    // Exactly two messages, parent before child: a parent can still reach its children while it
    // handles WM_DESTROY.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].hwnd, top);
    EXPECT_EQ(seen[0].message, WM_DESTROY);
    EXPECT_EQ(seen[1].hwnd, child);
    EXPECT_EQ(seen[1].message, WM_DESTROY);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(headless->pointer().grab, 0u);

    seen.clear();
    for (HWND h : {top, child}) {
        // Filled with non-zero values so that the check on `right` proves GetWindowRect cleared
        // the rectangle for a stale handle, rather than leaving it as it was.
        RECT r{1, 2, 3, 4};
        EXPECT_FALSE(IsWindow(h));
        EXPECT_FALSE(DestroyWindow(h));
        EXPECT_FALSE(ShowWindow(h, SW_SHOW));
        EXPECT_FALSE(SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE));
        EXPECT_FALSE(PostMessage(h, WM_USER, 0, 0));
        EXPECT_EQ(SetTimer(h, 2, 10, nullptr), 0u);
        EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0);
        EXPECT_EQ(SetCapture(h), nullptr);
        EXPECT_EQ(SetFocus(h), nullptr);
        GetWindowRect(h, &r);
        EXPECT_EQ(r.right, 0);
        InvalidateRect(h, nullptr, TRUE);
        PAINTSTRUCT ps;
        EXPECT_EQ(BeginPaint(h, &ps), nullptr);
        UpdateWindow(h);
    }
    // No call on a stale handle reached the window procedure. For InvalidateRect and UpdateWindow,
    // whose results are not looked at, this is the check.
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(pump().empty()) << "the posted message and the timer died with the window";
    EXPECT_FALSE(KillTimer(top, 1));
}

// WM_CLOSE goes to the default procedure, which destroys the window and so sends WM_DESTROY. The
// DestroyWindow made from there must not send WM_DESTROY again, or the handler would call itself
// without end.
TEST_F(WindowTest, WindowClosedInsideItsOwnHandlerIsSafe) {
    registerClass("c");
    HWND h = popup("c", 0, 0, 50, 50);
    handler = [](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_DESTROY) {
            DestroyWindow(hwnd);  // again, from inside its own destruction
            PostQuitMessage(0);
        }
        return std::nullopt;
    };
    PostMessage(h, WM_CLOSE, 0, 0);
    // A real GetMessage loop instead of pump(): it ends when GetMessage returns 0 for WM_QUIT,
    // which is then left in `msg`.
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(msg.message, WM_QUIT);
}

// From the top the windows stand as box, other, dock. Going by stacking alone, `other` would
// become active once the box is destroyed, but the owner comes first; `other` gets its turn only
// when the dock is hidden.
TEST_F(WindowTest, OwnedWindowsHandBackToTheirOwnerAndDieWithIt) {
    registerClass("c");
    HWND dock = popup("c", 0, 0, 40, 40);
    HWND other = popup("c", 100, 0, 40, 40);
    HWND box = CreateWindow("c", "box", WS_POPUP | WS_BORDER | WS_VISIBLE, 50, 50, 80, 40, dock,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(platform->windows().active(), toValue(box));
    DestroyWindow(box);
    EXPECT_EQ(platform->windows().active(), toValue(dock)) << "not the upper window, `other`";
    ShowWindow(dock, SW_HIDE);
    EXPECT_EQ(platform->windows().active(), toValue(other));

    box = CreateWindow("c", "box", WS_POPUP | WS_VISIBLE, 50, 50, 80, 40, dock, nullptr, nullptr,
                       nullptr);
    seen.clear();
    DestroyWindow(dock);
    // One WM_DESTROY and nothing else, even though the box was destroyed through its owner and not
    // by a call of its own.
    EXPECT_EQ(messagesTo(box), (std::vector<UINT>{WM_DESTROY}));
    EXPECT_FALSE(IsWindow(box));
    EXPECT_TRUE(IsWindow(other));
}

TEST_F(WindowTest, TopmostWindowsStayAboveTheOthers) {
    registerClass("c");
    HWND a = popup("c", 0, 0, 10, 10);
    HWND b = popup("c", 0, 0, 10, 10);
    // The window manager's own order, front to back; stacking() gives the backend's, and the two
    // must agree.
    auto order = [&] { return platform->windows().topLevelWindows(); };
    ASSERT_EQ(order(), (std::vector<HandleValue>{toValue(b), toValue(a)}));

    ASSERT_TRUE(
        SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE));
    EXPECT_TRUE(surface(a).topmost);
    EXPECT_EQ(stacking(), (std::vector<SurfaceId>{toValue(a), toValue(b)}));
    RECT r;
    GetWindowRect(a, &r);
    EXPECT_EQ(r.right, 10) << "SWP_NOSIZE | SWP_NOMOVE keep the rectangle";

    HWND c = popup("c", 0, 0, 10, 10);
    EXPECT_EQ(order(), (std::vector<HandleValue>{toValue(a), toValue(c), toValue(b)}))
        << "a new window opens below the topmost band";
    // HWND_TOP means the top of the window's own band: b passes c but stays under the topmost a.
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    EXPECT_EQ(order(), (std::vector<HandleValue>{toValue(a), toValue(b), toValue(c)}));

    // Leaving the topmost band puts a window at the head of the ordinary ones, so the order stays
    // a, b, c and only the flag changes.
    SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    EXPECT_FALSE(surface(a).topmost);
    EXPECT_EQ(order(), (std::vector<HandleValue>{toValue(a), toValue(b), toValue(c)}));
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    EXPECT_EQ(order().back(), toValue(a));
    // HWND_BOTTOM left b, c, a. Making c topmost gives c, b, a, and sending b to the bottom gives
    // c, a, b.
    SetWindowPos(c, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    EXPECT_EQ(order(), (std::vector<HandleValue>{toValue(c), toValue(a), toValue(b)}));
}

TEST_F(WindowTest, MovingAndResizingReachTheBackendAndTheFramebuffer) {
    registerClass("c");
    HWND h = popup("c", 0, 0, 40, 40);
    ASSERT_TRUE(SetWindowPos(h, nullptr, 100, 50, 60, 30, SWP_NOZORDER));
    // SetWindowPos takes a position and a size, while the frame holds edges: 100 + 60 = 160 and 50
    // + 30 = 80.
    EXPECT_EQ(surface(h).frame, (Rect{100, 50, 160, 80}));
    auto target = platform->windows().drawTarget(toValue(h), DcKind::Window, nullptr);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->bitmap->width(), 60);
    EXPECT_EQ(target->bitmap->height(), 30);
    // The last column and row of the 60 by 30 bitmap, which lie on the border only if it was drawn
    // again after the resize.
    EXPECT_EQ(target->bitmap->at(59, 29), rgb(0, 0, 0)) << "border redrawn at the new size";
    ShowWindow(h, SW_HIDE);
    EXPECT_FALSE(surface(h).visible);
    // With SWP_NOSIZE and SWP_NOMOVE the zeros are ignored, so this call does no more than show
    // the window.
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
    EXPECT_TRUE(surface(h).visible);
}

TEST_F(WindowTest, DefaultProcedureKeepsTheWindowText) {
    registerClass("c");
    HWND h = popup("c", 0, 0, 10, 10);
    EXPECT_TRUE(SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Clock Options")));
    EXPECT_EQ(SendMessage(h, WM_GETTEXTLENGTH, 0, 0), 13);
    // Room for five characters and the terminating nul, so the 13-character text is cut to "Clock"
    // and the returned count leaves out the nul. A size of 0 has no room even for the nul, and the
    // result is 0.
    char buffer[6] = "?????";
    EXPECT_EQ(SendMessage(h, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 5);
    EXPECT_STREQ(buffer, "Clock");
    EXPECT_EQ(SendMessage(h, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
    // FindWindow matches the text set by WM_SETTEXT, not the title given at creation.
    EXPECT_EQ(FindWindow("c", "Clock Options"), h);
}

TEST_F(WindowTest, SystemMetricsComeFromTheBackendAndSettings) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
    // The metric is the full width of the double-click area, while the setting is a distance to
    // either side, hence the doubling.
    EXPECT_EQ(GetSystemMetrics(SM_CXDOUBLECLK), 2 * Settings{}.doubleClickDistance);
}

// The count starts at 0 and the cursor is visible while it is 0 or more. Two hides take it to -2,
// so the first show, reaching -1, leaves the cursor hidden and only the second brings it back.
TEST_F(WindowTest, ShowCursorKeepsTheDisplayCount) {
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_FALSE(headless->pointer().cursorVisible);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_FALSE(headless->pointer().cursorVisible);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(headless->pointer().cursorVisible);
    MessageBeep(0);
    EXPECT_EQ(headless->pointer().beeps, 1);
}

}  // namespace
}  // namespace win16::test
