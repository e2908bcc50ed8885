/*
 * Builds a small family of windows and checks what GetParent and GetActiveWindow say about it
 * before and after the top window dies, then checks that the desktop handle is steady but is not
 * treated as a window of the program.
 */
#include <gtest/gtest.h>

#include "user_fixture.h"

namespace win16::test {
namespace {

class WindowRelations : public UserTest {};

TEST_F(WindowRelations, ParentsOwnersAndTheActiveWindow) {
    registerClass("Rel");
    HWND top = popup("Rel", 0, 0, 100, 100);
    HWND child = CreateWindow("Rel", "c", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, nullptr,
                              nullptr, nullptr);
    HWND grandchild = CreateWindow("Rel", "g", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, child, nullptr,
                                   nullptr, nullptr);
    // The owner passed here is a child window, yet GetParent(owned) must give `top`: ownership
    // moves up to the top-level window that holds the child.
    HWND owned = CreateWindow("Rel", "o", WS_POPUP | WS_VISIBLE, 10, 10, 20, 20, child, nullptr,
                              nullptr, nullptr);  // owned by the child's top-level window
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetParent(grandchild), child);
    EXPECT_EQ(GetParent(owned), top);
    EXPECT_EQ(GetParent(top), nullptr);
    EXPECT_EQ(GetParent(nullptr), nullptr);
    EXPECT_EQ(GetParent(GetDesktopWindow()), nullptr);

    SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetActiveWindow(), top);
    // Destroying `top` takes `child` with it, so the handle kept from before must give null, not
    // its former parent.
    DestroyWindow(top);
    EXPECT_EQ(GetParent(child), nullptr);  // stale handles answer nothing
    EXPECT_NE(GetActiveWindow(), top);
}

TEST_F(WindowRelations, TheDesktopIsNoWindowOfOurs) {
    HWND desktop = GetDesktopWindow();
    EXPECT_NE(desktop, nullptr);
    EXPECT_EQ(GetDesktopWindow(), desktop);
    EXPECT_FALSE(IsWindow(desktop));
    EXPECT_FALSE(DestroyWindow(desktop));
}

}  // namespace
}  // namespace win16::test
