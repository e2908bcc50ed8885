// Other programs' windows through the calls the dock makes on them, with the headless
// backend's stand-ins for those programs.
#include <gtest/gtest.h>

#include "user_fixture.h"

namespace win16::test {
namespace {

class ForeignGeometry : public UserTest {
  protected:
    // Returns the backend's id, which the owner parameter and the calls on otherPrograms() take;
    // an owner of 0 means none. It is not an HWND: the tests get one by making the window active
    // and asking GetActiveWindow.
    std::uint64_t add(const char* title, Rect frame, std::uint64_t owner = 0, bool active = false) {
        return headless->otherPrograms().addWindow(
            ForeignWindowDescription{"App", title, frame, owner, true, active});
    }
    static Rect rectOf(HWND hwnd) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return {r.left, r.top, r.right, r.bottom};
    }
    // How the dock finds the window a program shows for the user: the active one, climbed to
    // the top of its owners.
    static HWND topOfActive() {
        // For these windows GetParent gives the owner. The climb ends at the first window without
        // one, so popup, dialog, main takes two steps.
        HWND w = GetActiveWindow();
        while (HWND up = GetParent(w)) w = up;
        return w;
    }
};

TEST_F(ForeignGeometry, TheActiveWindowOfAnotherProgramAndItsOwners) {
    std::uint64_t main = add("main", {100, 100, 400, 300});
    std::uint64_t dialog = add("dialog", {150, 150, 300, 250}, main);
    add("popup", {160, 160, 200, 200}, dialog, true);

    HWND active = GetActiveWindow();
    ASSERT_NE(active, nullptr);
    EXPECT_TRUE(IsWindow(active));  // another program's, a window all the same
    EXPECT_EQ(rectOf(active), (Rect{160, 160, 200, 200}));
    HWND top = topOfActive();
    EXPECT_EQ(rectOf(top), (Rect{100, 100, 400, 300}));
    EXPECT_EQ(GetParent(top), nullptr);

    headless->otherPrograms().setActiveWindow(main);
    EXPECT_EQ(GetActiveWindow(), top);  // the same window keeps its handle
    headless->otherPrograms().setActiveWindow(dialog);
    EXPECT_EQ(GetParent(GetActiveWindow()), top);

    registerClass("Own");
    HWND own = popup("Own", 0, 0, 50, 50);
    // The other program's window has to stop being active first; then raising our own window makes
    // it the answer of GetActiveWindow.
    headless->otherPrograms().setActiveWindow(0);
    SetWindowPos(own, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetActiveWindow(), own);
}

TEST_F(ForeignGeometry, ARectangleReadAndGivenBackPutsTheWindowWhereItWas) {
    const Rect cases[] = {
        {10, 20, 330, 260},
        {-200, -50, 100, 150},  // partly off the screen's top left
        {-1, -1, 0, 0},         // a single pixel
        {600, 400, 1000, 900},  // beyond the bottom right
    };
    for (const Rect& r : cases) {
        std::uint64_t id = add("w", r);
        headless->otherPrograms().setActiveWindow(id);
        HWND w = GetActiveWindow();
        Rect read = rectOf(w);
        EXPECT_EQ(read, r);
        // Moving the window elsewhere first means that the equality below can only come from
        // SetWindowPos.
        headless->otherPrograms().moveWindow(ForeignWindow{id}, {0, 0, 10, 10},
                                             false);  // user moved it
        // The edges read are exclusive on the right and bottom and are turned into a size here:
        // {-200, -50, 100, 150} becomes 300 by 200.
        EXPECT_TRUE(SetWindowPos(w, HWND_NOTOPMOST, read.left, read.top, read.width(),
                                 read.height(), SWP_NOZORDER));
        EXPECT_EQ(headless->otherPrograms().window(id)->frame, r);
        EXPECT_EQ(rectOf(w), r);
    }
}

TEST_F(ForeignGeometry, SetWindowPosHonoursItsFlags) {
    std::uint64_t id = add("w", {10, 10, 110, 60}, 0, true);
    HWND w = GetActiveWindow();
    // Counts how often the backend raised the window, so a z-order change shows even with a single
    // window.
    int raised = headless->otherPrograms().window(id)->raised;

    // The zero size is ignored and 100 by 50 kept: -30 + 100 = 70 and -40 + 50 = 10.
    EXPECT_TRUE(SetWindowPos(w, HWND_NOTOPMOST, -30, -40, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    EXPECT_EQ(rectOf(w), (Rect{-30, -40, 70, 10}));
    // Now the position is ignored and the size used: -30 + 20 = -10 and -40 + 30 = -10.
    EXPECT_TRUE(SetWindowPos(w, HWND_TOP, 500, 500, 20, 30, SWP_NOMOVE | SWP_NOZORDER));
    EXPECT_EQ(rectOf(w), (Rect{-30, -40, -10, -10}));
    EXPECT_EQ(headless->otherPrograms().window(id)->raised, raised);  // no z-order change asked

    // Without flags all parts apply: the right edge is 1 + 3, the bottom 2 + 4, and the window is
    // raised once.
    EXPECT_TRUE(SetWindowPos(w, HWND_NOTOPMOST, 1, 2, 3, 4, 0));
    EXPECT_EQ(rectOf(w), (Rect{1, 2, 4, 6}));
    EXPECT_EQ(headless->otherPrograms().window(id)->raised, raised + 1);
    // HWND_BOTTOM does not count as raising, so the counter stays where it was.
    EXPECT_TRUE(SetWindowPos(w, HWND_BOTTOM, 5, 5, 3, 4, 0));
    EXPECT_EQ(headless->otherPrograms().window(id)->raised, raised + 1);
}

TEST_F(ForeignGeometry, WindowFromPointPrefersOursThenTheTopmostOtherThenTheDesktop) {
    registerClass("Own");
    HWND own = popup("Own", 0, 0, 100, 100);
    HWND child = CreateWindow("Own", "c", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, own, nullptr,
                              nullptr, nullptr);
    std::uint64_t lower = add("lower", {50, 50, 250, 250});
    add("upper", {150, 150, 300, 300});
    // Only done to obtain a handle. Becoming active does not raise the window: {200, 200}, which
    // both cover, still answers "upper".
    headless->otherPrograms().setActiveWindow(lower);
    HWND lowerHandle = GetActiveWindow();

    struct Case {
        POINT at;
        const char* expect;  // "own", "child", "lower", "upper", "desktop"
    };
    // {60, 60} lies in both "own" and "lower", and ours wins. {299, 299} is the last pixel of
    // "upper", as its right and bottom edges are exclusive.
    const Case cases[] = {
        {{60, 60}, "own"},     {{15, 15}, "child"},   {{200, 100}, "lower"},
        {{200, 200}, "upper"}, {{299, 299}, "upper"}, {{300, 300}, "desktop"},
        {{-5, -5}, "desktop"},
    };
    for (const Case& c : cases) {
        HWND got = WindowFromPoint(c.at);
        // No handle was kept for "upper", so it is recognised by its rectangle once the known
        // handles are ruled out.
        std::string name = got == own                                ? "own"
                           : got == child                            ? "child"
                           : got == lowerHandle                      ? "lower"
                           : got == GetDesktopWindow()               ? "desktop"
                           : rectOf(got) == Rect{150, 150, 300, 300} ? "upper"
                                                                     : "?";
        EXPECT_EQ(name, c.expect) << c.at.x << "," << c.at.y;
    }

    // Without SWP_NOZORDER the call raises the window; the two flags make it ignore the zero
    // position and size.
    SetWindowPos(lowerHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint(POINT{200, 200}), lowerHandle);  // raised above the other
}

TEST_F(ForeignGeometry, AWindowThatWentAwayFailsEveryCall) {
    std::uint64_t owner = add("owner", {0, 0, 100, 100});
    std::uint64_t owned = add("owned", {10, 10, 50, 50}, owner, true);
    HWND pop = GetActiveWindow();
    // The owner's handle must be taken now, while the owned window still leads to it.
    HWND top = GetParent(pop);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(IsWindow(top));

    headless->otherPrograms().removeWindow(owner);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_TRUE(IsWindow(pop));
    EXPECT_EQ(GetParent(pop), nullptr);  // its owner is gone: it is at the top now
    // Starts with non-zero values to show that the failing call clears the rectangle. The OR below
    // is 0 only if all four edges are.
    RECT r{1, 2, 3, 4};
    EXPECT_FALSE(GetWindowRect(top, &r));
    EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
    EXPECT_TRUE(GetWindowRect(pop, &r));
    EXPECT_EQ(r.right, 50);
    EXPECT_FALSE(SetWindowPos(top, HWND_TOP, 0, 0, 10, 10, 0));
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    // {80, 80} was inside the removed owner but is outside the owned window, which ends at 50.
    EXPECT_EQ(WindowFromPoint(POINT{80, 80}), GetDesktopWindow());

    headless->otherPrograms().removeWindow(owned);
    EXPECT_FALSE(IsWindow(pop));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_FALSE(SetWindowPos(pop, HWND_TOP, 0, 0, 10, 10, SWP_NOZORDER));
    std::uint64_t next = add("next", {0, 0, 10, 10}, 0, true);
    EXPECT_NE(GetActiveWindow(), pop);  // a new window never takes an old one's handle
    EXPECT_NE(next, owned);
}

// Another program's window is a window, but no owner for a box of ours: the box stands
// alone, centred on the screen, and answers as any box does.
TEST_F(ForeignGeometry, AMessageBoxGivenAnotherProgramsWindowAsOwnerStandsAlone) {
    add("owner", {0, 0, 100, 100}, 0, true);
    HWND other = GetActiveWindow();
    ASSERT_TRUE(IsWindow(other));
    // MessageBox returns only once it is answered, so the Return key has to be waiting before the
    // call. It presses the box's only button, which gives IDOK.
    for (EventKind kind : {EventKind::KeyDown, EventKind::KeyUp}) {
        Event key;
        key.kind = kind;
        key.key = VK_RETURN;
        headless->inject(key);
    }
    EXPECT_EQ(MessageBox(other, "Text", "Pellamor", MB_OK), IDOK);
    EXPECT_EQ(GetActiveWindow(), other);
}

TEST_F(ForeignGeometry, TheDesktopWindowCoversTheScreen) {
    Size screen = headless->screenSize();
    EXPECT_EQ(rectOf(GetDesktopWindow()), Rect::fromSize(0, 0, screen.width, screen.height));
}

}  // namespace
}  // namespace win16::test
