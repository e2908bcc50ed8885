/*
 * Checks the message box in three stages: wrapping and layout as plain calculations, painting into
 * a bitmap, and a whole MessageBox call on the headless backend. The first stage uses a made-up
 * fixed character width so that results can be worked out by hand; the later ones measure with a
 * FontService. In the last stage boxProgram() runs on the loop thread and blocks in MessageBox
 * while the test sends input from its own thread. The two share a BoxRecord: the test sets its
 * options before start(), and the program fills in the results, which are read after join().
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform.h"
#include "font/font_service.h"
#include "gdi/colors.h"
#include "handles.h"
#include "headless_run.h"
#include "user/message_box_layout.h"
#include "user/message_box_paint.h"
#include "user/window_manager.h"
#include "win16.h"

namespace win16 {
namespace {

// Six pixels a character, bold eight: exact widths make the wrapping checkable.
int fixedWidth(std::string_view s, bool bold) {
    int chars = 0;
    // UTF-8 continuation bytes have 10 as their top bits and are skipped, so a two-byte letter
    // counts as one character, 6 pixels wide.
    for (char c : s) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return chars * (bold ? 8 : 6);
}

TEST(MessageBoxWrap, BreaksAtNewlinesThenBetweenWordsThenInsideLongWords) {
    struct Case {
        const char* name;
        std::string text;
        int width;
        std::vector<std::string> lines;
    };
    // A line may fill the width exactly: "aaa bbb" is 7 characters, 42 pixels. A word too long for
    // a line starts on a new one, so "ab" stays alone although one more letter would fit after it.
    // Each line takes at least one character even when none fits, or the wrapping could not
    // advance. Empty text still gives one line.
    const std::vector<Case> cases = {
        {"empty", "", 100, {""}},
        {"one line", "Not a valid integer!", 200, {"Not a valid integer!"}},
        {"newlines", "C:\\A.TXT\nis not an executable", 300, {"C:\\A.TXT", "is not an executable"}},
        {"crlf and blank line", "one\r\n\r\ntwo", 100, {"one", "", "two"}},
        {"words", "aaa bbb ccc ddd", 42, {"aaa bbb", "ccc ddd"}},
        {"long word", "abcdefghij", 24, {"abcd", "efgh", "ij"}},
        {"long word after words", "ab abcdefghij", 24, {"ab", "abcd", "efgh", "ij"}},
        {"utf-8 kept whole", "\xC3\xA9\xC3\xA9\xC3\xA9", 12, {"\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
        {"narrower than a character", "xy", 1, {"x", "y"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrapText(c.text, c.width, fixedWidth), c.lines) << c.name;
    }
}

TEST(MessageBoxLayout, ButtonsAndAnswersFollowTheType) {
    const Size screen{640, 480};
    // The 15 is the line height in pixels, which the tests with real fonts take from the font
    // service.
    const BoxLayout ok = layoutMessageBox("Text", "Pellamor", MB_OK, 15, screen, fixedWidth);
    ASSERT_EQ(ok.buttons.size(), 1u);
    EXPECT_EQ(ok.buttons[0].id, IDOK);
    EXPECT_TRUE(ok.buttons[0].isDefault);
    // With OK as the only button, Escape has to answer IDOK, as there is no Cancel to choose.
    EXPECT_EQ(ok.escapeId(), IDOK);
    EXPECT_EQ(ok.icon, BoxIcon::None);

    const BoxLayout both = layoutMessageBox("Do you really want to exit Windows ?", "Pellamor",
                                            MB_OKCANCEL | MB_ICONHAND, 15, screen, fixedWidth);
    ASSERT_EQ(both.buttons.size(), 2u);
    EXPECT_EQ(both.buttons[1].id, IDCANCEL);
    EXPECT_FALSE(both.buttons[1].isDefault);
    EXPECT_EQ(both.escapeId(), IDCANCEL);
    EXPECT_EQ(both.defaultId(), IDOK);
    EXPECT_EQ(both.icon, BoxIcon::Stop);
    EXPECT_TRUE(both.buttons[0].rect.intersect(both.buttons[1].rect).empty());
    const Rect& cancel = both.buttons[1].rect;
    EXPECT_EQ(both.buttonAt({cancel.left + 3, cancel.top + 3})->id, IDCANCEL);
    // A point just outside the button's corner hits nothing, and buttonAt() says so with a null
    // pointer. The line above may use the result directly because its point is 3 pixels inside.
    EXPECT_EQ(both.buttonAt({cancel.left - 1, cancel.top - 1}), nullptr);

    const BoxLayout info = layoutMessageBox("Window Grabbed Successfully.", "Pellamor",
                                            MB_OK | MB_ICONINFORMATION, 15, screen, fixedWidth);
    EXPECT_EQ(info.icon, BoxIcon::Information);
}

TEST(MessageBoxLayout, EverythingFitsInsideTheBoxAndTheBoxOnTheScreen) {
    const Size screen{320, 200};
    // At 6 pixels a letter this is 30000 pixels of text. Even lines as wide as the screen hold
    // only 53 letters, so it would take 95 lines, 1425 pixels high, on a screen of 200. Both
    // limits are therefore put to the test.
    const std::string huge(5000, 'W');  // one word, far too long for any line
    for (const std::string& text : {std::string("short"), huge}) {
        const BoxLayout b =
            layoutMessageBox(text, "Pellamor Error", MB_OK | MB_ICONHAND, 15, screen, fixedWidth);
        const Rect client{0, 0, b.client.width, b.client.height};
        // The 2 is the one-pixel border on each side, which the client size leaves out.
        EXPECT_LE(b.client.width + 2, screen.width);
        EXPECT_LE(b.client.height + 2, screen.height);
        // A rectangle cut down to the client area stays the same only if it was wholly inside it.
        EXPECT_EQ(b.iconRect.intersect(client), b.iconRect);
        EXPECT_EQ(b.textArea.intersect(client), b.textArea);
        EXPECT_TRUE(b.textArea.intersect(b.iconRect).empty());
        for (const BoxButton& button : b.buttons) {
            EXPECT_EQ(button.rect.intersect(client), button.rect);
            EXPECT_TRUE(button.rect.intersect(b.textArea).empty());
        }
        for (const std::string& line : b.lines)
            EXPECT_LE(fixedWidth(line, false), b.textArea.width());
    }
}

class MessageBoxPaint : public testing::Test {
  protected:
    // Lays the box out with the fonts that paint() also uses, so the text is drawn at the widths
    // it was measured with. An empty string is enough to get the line height.
    BoxLayout layout(UINT type) {
        const MeasureText measure = [this](std::string_view s, bool bold) {
            return fonts.measure(s, bold ? FontStyle::Bold : FontStyle::Regular).width;
        };
        return layoutMessageBox("Cannot allocate memory for dock slots", "Pellamor Error", type,
                                fonts.measure("").lineHeight, {640, 480}, measure);
    }
    Bitmap paint(const BoxLayout& box, BoxPress press = {}) {
        // The bitmap is the client area plus a one-pixel border, filled with a colour that serves
        // as a marker: a border pixel that has changed shows that painting left the client area.
        Bitmap bm(box.client.width + 2, box.client.height + 2, rgb(1, 2, 3));
        DrawTarget t;
        t.bitmap = &bm;
        t.origin = {1, 1};  // the client area inside a one-pixel border
        // The right and bottom edges are exclusive, so this clip leaves out the last column and
        // row as well as the first.
        t.clip.add(Rect{1, 1, bm.width() - 1, bm.height() - 1});
        paintMessageBox(t, box, press, fonts);
        return bm;
    }
    // Takes the area in client coordinates and moves it by the border to reach the bitmap's
    // pixels. The test is a plain function pointer, so only lambdas without captures can be
    // passed.
    static int count(const Bitmap& bm, const Rect& clientArea, bool (*test)(Pixel)) {
        int n = 0;
        const Rect r = clientArea.offset(1, 1);
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) n += test(bm.at(x, y));
        }
        return n;
    }
    // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. These helpers are
    // static so that lambdas without captures can call them.
    static unsigned red(Pixel p) { return (p >> 16) & 0xFF; }
    static unsigned green(Pixel p) { return (p >> 8) & 0xFF; }
    static unsigned blue(Pixel p) { return p & 0xFF; }
    FontService fonts;
};

TEST_F(MessageBoxPaint, DrawsCaptionTextIconAndButtonsInsideTheClientArea) {
    const BoxLayout box = layout(MB_OK | MB_ICONHAND);
    const Bitmap bm = paint(box);
    // The border is the window manager's: untouched.
    for (int x = 0; x < bm.width(); ++x) ASSERT_EQ(bm.at(x, 0), rgb(1, 2, 3));
    for (int y = 0; y < bm.height(); ++y) ASSERT_EQ(bm.at(0, y), rgb(1, 2, 3));

    auto dark = [](Pixel p) { return red(p) < 96 && green(p) < 96 && blue(p) < 96; };
    auto white = [](Pixel p) { return p == rgb(255, 255, 255); };
    auto strongRed = [](Pixel p) { return red(p) > 180 && green(p) < 60 && blue(p) < 60; };
    // The counts are lower limits, not exact numbers, so small differences in how letters and
    // icons are drawn do not matter.
    EXPECT_GT(count(bm, box.textArea, dark), 60) << "the text";
    EXPECT_GT(count(bm, box.captionBar, white), 20) << "the caption";
    EXPECT_GT(count(bm, box.iconRect, strongRed), 300) << "the stop disc";
    EXPECT_GT(count(bm, box.iconRect, white), 40) << "its white bar";
    const Rect ok = box.buttons[0].rect;
    // The rectangle is drawn in by 4 pixels on each side to leave out the black frame, which would
    // otherwise count as part of the label.
    EXPECT_GT(count(bm, {ok.left + 4, ok.top + 4, ok.right - 4, ok.bottom - 4}, dark), 10)
        << "the label";
    // The default button's frame is two pixels of black.
    EXPECT_EQ(bm.at(ok.left + 1 + ok.width() / 2, ok.top + 1), colors::kFrame);
    // Client row 0 is bitmap row 1, so ok.top + 1 and ok.top + 2 are the first two rows of the
    // button.
    EXPECT_EQ(bm.at(ok.left + 1 + ok.width() / 2, ok.top + 2), colors::kFrame);
}

TEST_F(MessageBoxPaint, InformationIconIsBlueAndAHeldButtonLooksPushed) {
    const BoxLayout box = layout(MB_OKCANCEL | MB_ICONINFORMATION);
    const Bitmap up = paint(box);
    auto strongBlue = [](Pixel p) { return blue(p) > 180 && red(p) < 60; };
    EXPECT_GT(count(up, box.iconRect, strongBlue), 300);

    const Rect cancel = box.buttons[1].rect;
    // The second value tells whether the held button is drawn pushed. With false the picture must
    // equal the one with no press at all.
    const Bitmap held = paint(box, {IDCANCEL, true});
    const Bitmap heldOutside = paint(box, {IDCANCEL, false});
    EXPECT_EQ(up, heldOutside);
    EXPECT_NE(up, held);
    // Only the held button changes.
    for (int y = 0; y < up.height(); ++y) {
        for (int x = 0; x < up.width(); ++x) {
            // The rectangle is in client coordinates, so the border is taken off the bitmap
            // position before the comparison.
            if (cancel.contains({x - 1, y - 1})) continue;
            ASSERT_EQ(up.at(x, y), held.at(x, y)) << x << "," << y;
        }
    }
    // Raised: white on the top edge of the face; pushed: grey there.
    EXPECT_EQ(up.at(cancel.left + 6, cancel.top + 2), colors::kHighlight);
    EXPECT_EQ(held.at(cancel.left + 6, cancel.top + 2), colors::kShadow);
}

}  // namespace
}  // namespace win16

// --- The box on the headless backend, driven from the test's thread ---------------------

namespace win16 {
namespace {

// What the program saw; written on the loop thread, read once the loop is idle or done.
struct BoxRecord {
    // The test sets type, withOwner, quitDuringBox and ownerDisabledBefore before start().
    // boxProgram() writes the other fields.
    UINT type = MB_OK;
    bool withOwner = true;
    bool quitDuringBox = false;  // the owner's timer posts a quit request while the box runs
    bool ownerDisabledBefore = false;
    HWND owner = nullptr;
    // Neither IDOK nor IDCANCEL is -1, so this value means that MessageBox has not returned.
    int result = -1;
    bool ownerEnabledAfter = false;
    HWND activeAfter = nullptr;
    bool boxGoneAfter = false;
};

// Both boxProgram() and MessageBoxRun::layout() use this text. They must also agree on the
// caption, or the computed button positions would not be those of the running box.
constexpr const char* kText = "Do you really want to exit Windows ?";
// Differs from the 0 that ends an ordinary run, so the exit code shows that this very request
// arrived.
constexpr WPARAM kQuitCode = 7;

LRESULT ownerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER) {
        // Timers repeat until they are killed; this one must post its quit request just once.
        KillTimer(hwnd, 1);
        PostQuitMessage(static_cast<int>(kQuitCode));
        return 0;
    }
    if (msg == WM_DESTROY) PostQuitMessage(0);  // so that a lost quit request cannot hang
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A dock-like owner: a topmost strip along the right edge, then the box.
int boxProgram(BoxRecord& r) {
    WNDCLASS wc{};
    wc.lpfnWndProc = ownerProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = "Owner";
    RegisterClass(&wc);
    if (r.withOwner) {
        // The strip reaches from x = 602 to 642, two pixels past the right edge of a 640-pixel
        // screen. A box placed by its owner alone could end up partly off the screen.
        r.owner = CreateWindow("Owner", "Owner", WS_POPUP | WS_VISIBLE | WS_BORDER, 602, 0, 40, 482,
                               nullptr, nullptr, nullptr, nullptr);
        // The two flags make the call ignore the zero position and size, so only the stacking
        // order changes.
        SetWindowPos(r.owner, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetFocus(r.owner);
        // The timer has to be set before the box opens, because MessageBox does not return until
        // the box is answered. Its messages still reach the owner while that is disabled.
        if (r.quitDuringBox) SetTimer(r.owner, 1, 100, nullptr);
        if (r.ownerDisabledBefore) EnableWindow(r.owner, FALSE);
    }
    // Without an owner r.owner is still null, and the box opens on its own.
    r.result = MessageBox(r.owner, kText, "Pellamor", r.type);
    r.ownerEnabledAfter = r.owner && IsWindowEnabled(r.owner);
    r.activeAfter = fromValue<HWND>(Platform::current().windows().active());
    r.boxGoneAfter = FindWindow("Win16MessageBox", nullptr) == nullptr;
    if (!r.quitDuringBox) return 0;
    // Only the quit case needs this loop. MessageBox has taken the quit request out of the queue
    // to end the box and must post it again; GetMessage then returns 0 here with the code in
    // msg.wParam.
    MSG msg{};
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    return static_cast<int>(msg.wParam);
}

class MessageBoxRun : public testing::Test {
  protected:
    // Set the record's options before calling this, since the program reads them as soon as it
    // runs. When waitIdle() returns, the box is open and waiting for input.
    void start() {
        Settings settings;
        settings.headlessScreen = {640, 480};
        settings.windowsDirectory = testing::TempDir();
        run = std::make_unique<HeadlessRun>(settings,
                                            [this](Platform&) { return boxProgram(record); });
        run->waitIdle();
    }

    // Gives nothing once the box has closed, so tests also use it to check that some input did not
    // answer the box.
    std::optional<SurfaceInfo> box() const {
        for (const SurfaceInfo& s : run->surfaces()) {
            if (s.className == "Win16MessageBox" && s.visible) return s;
        }
        return std::nullopt;
    }

    // The layout the running box has, computed again with the run's own fonts.
    BoxLayout layout() {
        FontService& fonts = run->platform().fonts();
        const MeasureText measure = [&fonts](std::string_view s, bool bold) {
            return fonts.measure(s, bold ? FontStyle::Bold : FontStyle::Regular).width;
        };
        // Text, caption, type, line height and screen size must match what the running box was
        // given, or clicks would be aimed at the wrong places.
        return layoutMessageBox(kText, "Pellamor", record.type, fonts.measure("").lineHeight,
                                {640, 480}, measure);
    }

    // The screen point of a client point of the box.
    Point onScreen(Point client) const {
        // Needs an open box, as the result of box() is used unchecked; tests assert box() first.
        // The 1 is the border, so client point (0, 0) of a frame at (100, 50) is (101, 51) on the
        // screen.
        const Rect frame = box()->frame;
        return {frame.left + 1 + client.x, frame.top + 1 + client.y};
    }

    Point buttonCentre(int id) {
        for (const BoxButton& b : layout().buttons) {
            if (b.id == id)
                return onScreen(
                    {(b.rect.left + b.rect.right) / 2, (b.rect.top + b.rect.bottom) / 2});
        }
        // A missing button marks the test as failed but does not stop it; the caller goes on with
        // a default point.
        ADD_FAILURE() << "no button " << id;
        return {};
    }

    BoxRecord record;
    // Declared after record and so destroyed before it. The program holds a reference to record,
    // which must outlive the run.
    std::unique_ptr<HeadlessRun> run;
};

TEST_F(MessageBoxRun, KeysAndTheCloseRequestAnswerByTheButtonsThereAre) {
    struct Case {
        const char* name;
        UINT type;
        std::function<void(HeadlessRun&, SurfaceId)> act;
        int expected;
    };
    const std::vector<Case> cases = {
        {"Enter, OK only", MB_OK | MB_ICONHAND, [](HeadlessRun& r, SurfaceId) { r.key(VK_RETURN); },
         IDOK},
        {"Enter, OK and Cancel", MB_OKCANCEL | MB_ICONHAND,
         [](HeadlessRun& r, SurfaceId) { r.key(VK_RETURN); }, IDOK},
        {"Escape, OK only", MB_OK, [](HeadlessRun& r, SurfaceId) { r.key(VK_ESCAPE); }, IDOK},
        {"Escape, OK and Cancel", MB_OKCANCEL | MB_ICONHAND,
         [](HeadlessRun& r, SurfaceId) { r.key(VK_ESCAPE); }, IDCANCEL},
        {"close request, OK and Cancel", MB_OKCANCEL,
         [](HeadlessRun& r, SurfaceId box) { r.close(box); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record keeps the result of one case from passing as that of the next.
        record = BoxRecord{};
        record.type = c.type;
        start();
        ASSERT_TRUE(box());
        c.act(*run, box()->id);
        // join() returns once the program has ended, which makes it safe to read what it wrote.
        EXPECT_EQ(run->join(), 0);
        EXPECT_EQ(record.result, c.expected);
        EXPECT_TRUE(record.boxGoneAfter);
        // Without this, start() would create the next run while the old one still existed, because
        // an assignment builds the new object first.
        run.reset();
    }
}

TEST_F(MessageBoxRun, OwnerIsDisabledWhileTheBoxRunsAndActiveAgainAfter) {
    record.type = MB_OKCANCEL | MB_ICONHAND;
    start();
    const std::optional<SurfaceInfo> b = box();
    ASSERT_TRUE(b);
    EXPECT_FALSE(IsWindowEnabled(record.owner));
    // A click on the disabled owner changes nothing.
    run->click(620, 100);
    ASSERT_TRUE(box());
    // Above the topmost owner, and on the screen although the owner lies along its edge.
    EXPECT_EQ(run->surfaces().front().id, b->id);
    EXPECT_TRUE(b->topmost);
    EXPECT_EQ(b->frame.intersect({0, 0, 640, 480}), b->frame);
    EXPECT_EQ(b->title, "Pellamor");

    run->key(VK_RETURN);
    EXPECT_EQ(run->join(), 0);
    EXPECT_EQ(record.result, IDOK);
    EXPECT_TRUE(record.ownerEnabledAfter);
    EXPECT_EQ(record.activeAfter, record.owner);
}

TEST_F(MessageBoxRun, OwnerDisabledBeforeTheBoxStaysDisabled) {
    record.ownerDisabledBefore = true;
    start();
    ASSERT_TRUE(box());
    run->key(VK_RETURN);
    EXPECT_EQ(run->join(), 0);
    EXPECT_EQ(record.result, IDOK);
    // The box may enable the owner afterwards only if it was the one that disabled it. Enabling it
    // regardless would fail here.
    EXPECT_FALSE(record.ownerEnabledAfter);
}

TEST_F(MessageBoxRun, DrawsItsTextAndIconOnTheScreenAndBeeps) {
    record.type = MB_OKCANCEL | MB_ICONHAND;
    start();
    ASSERT_TRUE(box());
    const BoxLayout l = layout();
    const Bitmap screen = run->screen();
    // Like count() in the painting tests, but it reads the real screen, so each client point is
    // first moved to where the box stands.
    auto countIn = [&](const Rect& client, auto test) {
        int n = 0;
        for (int y = client.top; y < client.bottom; ++y) {
            for (int x = client.left; x < client.right; ++x) {
                const Point p = onScreen({x, y});
                n += test(screen.at(p.x, p.y));
            }
        }
        return n;
    };
    auto dark = [](Pixel p) {
        return ((p >> 16) & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && (p & 0xFF) < 96;
    };
    auto red = [](Pixel p) { return ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 60; };
    auto face = [](Pixel p) { return p == colors::kFace; };
    EXPECT_GT(countIn(l.textArea, dark), 80);
    EXPECT_GT(countIn(l.iconRect, red), 300);
    // The area starts below the caption bar and takes in the rest of the client area, most of
    // which should be plain background.
    EXPECT_GT(countIn({0, l.captionBar.bottom, l.client.width, l.client.height}, face), 2000);
    EXPECT_EQ(run->pointer().beeps, 1);
    run->key(VK_ESCAPE);
    EXPECT_EQ(run->join(), 0);
}

TEST_F(MessageBoxRun, ClickIsAPressAndAReleaseOnTheSameButton) {
    record.type = MB_OKCANCEL | MB_ICONHAND;
    start();
    ASSERT_TRUE(box());
    // Both points are worked out while the box is open, since they depend on where its frame is.
    const Point cancel = buttonCentre(IDCANCEL);
    const Point ok = buttonCentre(IDOK);
    // Pressed on Cancel, let go over OK: no answer.
    run->press(cancel.x, cancel.y);
    run->release(ok.x, ok.y);
    ASSERT_TRUE(box());
    // Pressed on OK, let go outside the box: no answer either.
    run->press(ok.x, ok.y);
    run->release(5, 5);
    ASSERT_TRUE(box());
    run->click(cancel.x, cancel.y);
    EXPECT_EQ(run->join(), 0);
    EXPECT_EQ(record.result, IDCANCEL);
}

TEST_F(MessageBoxRun, WithoutAnOwnerTheBoxIsCentredOnTheScreen) {
    record.type = MB_OK | MB_ICONHAND;
    record.withOwner = false;
    start();
    const std::optional<SurfaceInfo> b = box();
    ASSERT_TRUE(b);
    // One pixel of difference is allowed for odd sizes. A box 301 wide at x = 169 ends at 470, and
    // its middle comes out as 319 instead of 320.
    EXPECT_LE(std::abs((b->frame.left + b->frame.right) / 2 - 320), 1);
    EXPECT_LE(std::abs((b->frame.top + b->frame.bottom) / 2 - 240), 1);
    const Point ok = buttonCentre(IDOK);
    run->click(ok.x, ok.y);
    EXPECT_EQ(run->join(), 0);
    EXPECT_EQ(record.result, IDOK);
}

TEST_F(MessageBoxRun, QuitRequestEndsTheBoxAndStillReachesTheOuterLoop) {
    record.type = MB_OKCANCEL | MB_ICONHAND;
    record.quitDuringBox = true;
    start();
    ASSERT_TRUE(box());
    // The timer is due after 100 milliseconds, so 200 is enough for it to fire.
    run->advanceClock(200);  // the owner's timer posts the quit request
    // Checked before join(), which would wait for ever if the program were still in its message
    // loop.
    ASSERT_TRUE(run->finished()) << "the outer loop never saw the quit request";
    EXPECT_EQ(run->join(), static_cast<int>(kQuitCode));
    // A box ended by a quit request answers as if it had been cancelled, while the exit code above
    // shows that the request itself was kept.
    EXPECT_EQ(record.result, IDCANCEL);
    EXPECT_TRUE(record.boxGoneAfter);
    EXPECT_TRUE(record.ownerEnabledAfter);
}

}  // namespace
}  // namespace win16
