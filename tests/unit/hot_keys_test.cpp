// RegisterHotKey: what the program's windows hold, what their presses post, and when the
// combinations go back to the display.
#include "user/hot_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "user_fixture.h"

namespace win16::test {
namespace {

using Combination = std::pair<unsigned, unsigned>;

// Two windows of one class in the same program, so a test can tell a hot key's owner from a window
// that merely shares its process.
class HotKeysTest : public UserTest {
  protected:
    void SetUp() override {
        registerClass("Keys");
        window = popup("Keys", 0, 0, 50, 50);
        other = popup("Keys", 60, 0, 50, 50);
    }
    // Keeps the order in which the messages arrived, so a test can index the result by press. A
    // press only posts its message, so pump() has to run before this call.
    std::vector<Seen> hotKeysSeen() const {
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (s.message == WM_HOTKEY) out.push_back(s);
        return out;
    }
    HWND window = nullptr;
    HWND other = nullptr;
};

// Why a combination was refused, as GetLastError tells it: taken already, by us or another
// program, or a desktop with no global hot keys at all (which takes none; one line on stderr
// names what stands in for them).
TEST_F(HotKeysTest, ARefusalSaysWhy) {
    ASSERT_TRUE(RegisterHotKey(window, 1, MOD_WIN, '1'));
    // Clears the error first, so that the code read below comes from the refused call.
    SetLastError(0);
    EXPECT_FALSE(RegisterHotKey(other, 2, MOD_WIN, '1'));
    EXPECT_EQ(GetLastError(), ERROR_HOTKEY_ALREADY_REGISTERED);
    headless->holdHotKeyElsewhere(MOD_WIN, '2');
    SetLastError(0);
    EXPECT_FALSE(RegisterHotKey(window, 3, MOD_WIN, '2'));
    EXPECT_EQ(GetLastError(), ERROR_HOTKEY_ALREADY_REGISTERED);

    // The new capabilities leave hot keys out, which turns the refusal from already registered
    // into not supported. The first combination was taken before the change and stays held, as the
    // last check shows.
    headless->setCapabilities({.otherWindows = true, .placeOtherWindows = true});
    SetLastError(0);
    EXPECT_FALSE(RegisterHotKey(window, 4, MOD_WIN, '4'));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(headless->hotKeys(), (std::set<Combination>{{MOD_WIN, '1'}})) << "none taken";
}

// On a desktop without hot keys a combination asked for is still heard when it is pressed
// elsewhere (pellamor --slot), until its window lets it go.
TEST_F(HotKeysTest, ARefusedCombinationIsHeardWhenPressedElsewhere) {
    headless->setCapabilities({.otherWindows = true, .placeOtherWindows = true});
    EXPECT_FALSE(RegisterHotKey(window, 4, MOD_WIN, '4'));
    // The result tells whether a window asked for the combination: the request for '4' is
    // remembered although RegisterHotKey returned FALSE.
    EXPECT_FALSE(platform->windows().hotKeys().pressedElsewhere(MOD_WIN, '5')) << "never asked for";
    EXPECT_TRUE(platform->windows().hotKeys().pressedElsewhere(MOD_WIN, '4'));
    pump();
    const std::vector<Seen> heard = hotKeysSeen();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].hwnd, window);
    EXPECT_EQ(heard[0].wParam, 4u);
    // The id alone is not enough: 4 belongs to window, so the same id given with other removes
    // nothing.
    EXPECT_FALSE(UnregisterHotKey(other, 4));
    EXPECT_TRUE(UnregisterHotKey(window, 4));
    EXPECT_FALSE(platform->windows().hotKeys().pressedElsewhere(MOD_WIN, '4'));
}

TEST_F(HotKeysTest, APressPostsTheIdAndTheCombinationToItsWindow) {
    ASSERT_TRUE(RegisterHotKey(window, 7, MOD_WIN, '1'));
    // Both windows use id 7 without a clash: an id need only be unique within its window, while a
    // combination can be held once.
    ASSERT_TRUE(RegisterHotKey(other, 7, MOD_CONTROL | MOD_ALT, 'T'));
    EXPECT_EQ(headless->hotKeys(),
              (std::set<Combination>{{MOD_WIN, '1'}, {MOD_CONTROL | MOD_ALT, 'T'}}));
    ASSERT_TRUE(headless->pressHotKey(MOD_CONTROL | MOD_ALT, 'T'));
    ASSERT_TRUE(headless->pressHotKey(MOD_WIN, '1', true));  // held down: it repeats
    pump();
    const std::vector<Seen> heard = hotKeysSeen();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].hwnd, other);
    EXPECT_EQ(heard[0].wParam, 7u);
    // The modifiers go in the low word and the key in the high word: MOD_ALT 1 and MOD_CONTROL 2
    // give 3, 'T' is 0x54, so lParam is 0x00540003.
    EXPECT_EQ(heard[0].lParam, MAKELPARAM(MOD_CONTROL | MOD_ALT, 'T'));
    EXPECT_EQ(heard[1].hwnd, window);
    EXPECT_EQ(heard[1].lParam, MAKELPARAM(MOD_WIN, '1'));
}

TEST_F(HotKeysTest, MOD_NOREPEATHearsAHeldCombinationOnce) {
    ASSERT_TRUE(RegisterHotKey(window, 1, MOD_WIN | MOD_NOREPEAT, '5'));
    EXPECT_EQ(headless->hotKeys(), (std::set<Combination>{{MOD_WIN, '5'}})) << "no flag reaches it";
    headless->pressHotKey(MOD_WIN, '5');
    // The last argument marks a repeat of a key still held. Three calls give one message, since
    // MOD_NOREPEAT drops both repeats; without that flag a repeat is posted like a first press.
    headless->pressHotKey(MOD_WIN, '5', true);
    headless->pressHotKey(MOD_WIN, '5', true);
    pump();
    EXPECT_EQ(hotKeysSeen().size(), 1u);
}

TEST_F(HotKeysTest, ACombinationIsHeldOnceAndGoesBackWhenUnregisteredOrItsWindowGoes) {
    ASSERT_TRUE(RegisterHotKey(window, 1, MOD_WIN, '1'));
    EXPECT_FALSE(RegisterHotKey(other, 2, MOD_WIN, '1')) << "taken by this program already";
    EXPECT_FALSE(RegisterHotKey(nullptr, 3, MOD_WIN, '2')) << "no window";
    // Id 2 was refused above, so other has nothing to give back.
    EXPECT_FALSE(UnregisterHotKey(other, 2));
    EXPECT_TRUE(UnregisterHotKey(window, 1));
    EXPECT_TRUE(headless->hotKeys().empty());
    EXPECT_TRUE(RegisterHotKey(other, 2, MOD_WIN, '1'));
    EXPECT_TRUE(RegisterHotKey(other, 3, MOD_WIN, '2'));
    DestroyWindow(other);
    EXPECT_TRUE(headless->hotKeys().empty()) << "the window's hot keys went with it";
    EXPECT_FALSE(headless->pressHotKey(MOD_WIN, '1'));
}

TEST_F(HotKeysTest, OneHeldByAnotherProgramIsRefusedWithItsNameOnStderr) {
    headless->holdHotKeyElsewhere(MOD_WIN, '4');
    testing::internal::CaptureStderr();
    EXPECT_FALSE(RegisterHotKey(window, 1, MOD_WIN, '4'));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "pellamor: Super+4 is held by another program; it is no hot key here\n");
    EXPECT_TRUE(headless->hotKeys().empty());
}

TEST(HotKeyName, NamesTheModifiersInOrderAndTheKey) {
    EXPECT_EQ(hotKeyName(MOD_WIN, '1'), "Super+1");
    EXPECT_EQ(hotKeyName(MOD_SHIFT | MOD_CONTROL | MOD_ALT | MOD_WIN, 'Q'),
              "Ctrl+Alt+Shift+Super+Q");
    // F4 has no character to show, so its virtual key code is written in hex instead.
    EXPECT_EQ(hotKeyName(MOD_CONTROL, VK_F4), "Ctrl+key 0x73");
}

}  // namespace
}  // namespace win16::test
