/*
 * Checks a display backend that draws into memory, and the driver that runs a window program
 * against it under the test's control. The backend tests call it directly, mostly with no loop
 * running: they create surfaces, present bitmaps into them, then read back the composed screen,
 * the recorded state or the written PNG files. The driver tests hand HeadlessRun a program to run,
 * inject input or move the clock, and then look at a log that the program fills. Reading that log
 * without a lock relies on the loop being idle whenever a driver call returns. One group logs raw
 * backend events; the other logs the messages that reach a real window procedure.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "backend/backend_choice.h"
#include "headless_backend.h"
#include "headless_run.h"
#include "png_file.h"
#include "temp_dir.h"
#include "win16.h"

namespace win16 {
namespace {

namespace fs = std::filesystem;

using test_support::TempDir;

// The directory is fixed because it ends up in the display's name, which the first test compares
// literally. A size of 0 by 0 is passed when the test lists monitors instead.
Settings screenOf(int w, int h) {
    Settings s;
    s.headlessScreen = {w, h};
    s.windowsDirectory = "/home/me/.config/pellamor";
    return s;
}

// A failure is recorded with EXPECT, as ASSERT needs a function returning void. The null pointer
// is then still returned, and callers dereference it unchecked.
std::unique_ptr<HeadlessBackend> makeBackend(const Settings& settings) {
    std::string error;
    std::unique_ptr<HeadlessBackend> b = HeadlessBackend::create(headlessOptions(settings), error);
    EXPECT_TRUE(b) << error;
    return b;
}

// Creates a shown surface whose whole framebuffer of one colour is presented.
void showSolid(HeadlessBackend& b, SurfaceId id, Rect frame, Pixel color) {
    b.createSurface(id, SurfaceDescription{frame, "s" + std::to_string(id)});
    // The dirty rectangle counts from the framebuffer's own corner, not the screen's: a frame of
    // {4, 0, 12, 8} is presented as {0, 0, 8, 8}.
    b.present(id, Bitmap(frame.width(), frame.height(), color),
              {0, 0, frame.width(), frame.height()});
    b.showSurface(id, true);
}

TEST(HeadlessBackend, NamesTheDisplayByTheWindowsDirectory) {
    auto b = makeBackend(screenOf(640, 480));
    EXPECT_EQ(b->displayId(), "headless:/home/me/.config/pellamor");
    EXPECT_EQ(b->screenSize(), (Size{640, 480}));
    EXPECT_EQ(b->name(), "headless");
}

TEST(HeadlessBackend, ComposesVisibleSurfacesInStackingOrder) {
    auto b = makeBackend(screenOf(20, 10));
    const Pixel red = rgb(255, 0, 0), green = rgb(0, 255, 0), blue = rgb(0, 0, 255);
    showSolid(*b, 1, {0, 0, 8, 8}, red);
    showSolid(*b, 2, {4, 0, 12, 8}, green);                   // newer: above 1 until restacked
    showSolid(*b, 3, {10, 2, 30, 6}, blue);                   // runs off the screen's right edge
    b->createSurface(4, SurfaceDescription{{0, 0, 20, 10}});  // never shown
    struct Probe {
        Point at;
        Pixel color;
    };
    // Composes anew on each call, so every group of probes sees the changes made just before it.
    auto check = [&](std::initializer_list<Probe> probes) {
        Bitmap screen = b->compose();
        for (const Probe& p : probes) {
            EXPECT_EQ(screen.at(p.at.x, p.at.y), p.color) << p.at.x << "," << p.at.y;
        }
    };
    // Right and bottom edges are exclusive. Surface 1 covers x 0 to 7 and surface 2 covers 4 to
    // 11, so (5, 1) lies in both and shows the newer green. Likewise (11, 3) lies in 2 and 3 and
    // shows blue. (19, 9) is below blue's last row, 5.
    check({{{5, 1}, green},
           {{1, 1}, red},
           {{11, 3}, blue},
           {{19, 5}, blue},
           {{19, 9}, HeadlessBackend::kDesktop},
           {{9, 9}, HeadlessBackend::kDesktop}});

    // The list runs from the top down: 1 now covers 2 at (5, 1), and 3 covers 2 at (11, 3).
    // Surface 4 is left out on purpose; its place is checked at the end.
    b->restack({1, 3, 2});
    check({{{5, 1}, red}, {{11, 3}, blue}});
    b->setTopmost(2, true);  // the topmost band lies above every restack order
    check({{{5, 1}, green}, {{11, 3}, green}});
    // With 2 hidden, what lay under it shows again; (9, 1) was covered by 2 alone and falls back
    // to the desktop.
    b->showSurface(2, false);
    check({{{5, 1}, red}, {{11, 3}, blue}, {{9, 1}, HeadlessBackend::kDesktop}});
    // The move keeps both the picture and the stacking place: at (12, 3) red still lies over blue,
    // as 1 was restacked above 3.
    b->moveSurface(1, {12, 0, 20, 8});
    check({{{1, 1}, HeadlessBackend::kDesktop}, {{12, 1}, red}, {{12, 3}, red}});
    b->destroySurface(1);
    check({{{12, 3}, blue}, {{12, 1}, HeadlessBackend::kDesktop}});
    // The left edge is so near the largest int that adding 6 to it would overflow, so clipping has
    // to cope with such frames.
    b->moveSurface(3, {std::numeric_limits<int>::max() - 5, 2, std::numeric_limits<int>::max(), 6});
    check({{{12, 3}, HeadlessBackend::kDesktop}});  // far off the screen

    // The list runs from the top down and includes hidden surfaces. Surface 4, missing from the
    // restack list, stays above 3, which was in it.
    std::vector<SurfaceInfo> order = b->surfaces();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0].id, 2u);  // topmost
    EXPECT_TRUE(order[0].topmost);
    EXPECT_FALSE(order[0].visible);
    EXPECT_EQ(order[1].id, 4u);  // not restacked yet
    EXPECT_EQ(order[2].id, 3u);
}

// The screen reaches to the monitors' far corner; what no monitor shows is black, and a
// window may span two monitors.
TEST(HeadlessBackend, SeveralMonitorsMakeOneScreenThatCanChange) {
    Settings s = screenOf(0, 0);
    // Monitor A is 8 by 6 and B stands to its right, 12 by 10. The far corner is therefore (20,
    // 10), and the area below A, x 0 to 7 and y 6 to 9, belongs to no monitor.
    s.headlessMonitors = {{"A", {0, 0, 8, 6}}, {"B", {8, 0, 20, 10}}};
    auto b = makeBackend(s);
    EXPECT_EQ(b->screenSize(), (Size{20, 10}));
    EXPECT_EQ(b->monitors(), s.headlessMonitors);
    showSolid(*b, 1, {6, 0, 10, 2}, rgb(255, 0, 0));
    Bitmap screen = b->compose();
    ASSERT_EQ(screen.width(), 20);
    ASSERT_EQ(screen.height(), 10);
    EXPECT_EQ(screen.at(1, 8), rgb(0, 0, 0));
    EXPECT_EQ(screen.at(1, 5), HeadlessBackend::kDesktop);
    EXPECT_EQ(screen.at(19, 9), HeadlessBackend::kDesktop);
    // The window covers x 6 to 9, so column 7 is on A and column 9 on B.
    EXPECT_EQ(screen.at(7, 1), rgb(255, 0, 0));
    EXPECT_EQ(screen.at(9, 1), rgb(255, 0, 0));

    b->attachDriver();
    b->setMonitors({{"B", {0, 0, 12, 10}}});
    EXPECT_EQ(b->screenSize(), (Size{12, 10}));
    // A deadline of 0 keeps the test from blocking: the queued event is still delivered first, and
    // the next call comes back empty.
    std::optional<Event> e = b->waitEvent(0, -1);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, EventKind::DisplayChanged);
    EXPECT_FALSE(b->waitEvent(0, -1)) << "one change, one event";
}

TEST(HeadlessBackend, PresentCopiesOnlyTheDirtyRectangleAndCountsIt) {
    auto b = makeBackend(screenOf(100, 100));
    b->createSurface(7, SurfaceDescription{{10, 10, 50, 30}});
    b->showSurface(7, true);
    Bitmap framebuffer(40, 20, rgb(1, 1, 1));
    // The rectangle covers x 2 to 5 and y 3 to 4. So (5, 4) is the last pixel copied, while (6, 4)
    // and (2, 5) stay black.
    b->present(7, framebuffer, {2, 3, 6, 5});
    Bitmap shown = b->surfaceImage(7).value();
    EXPECT_EQ(shown.at(2, 3), rgb(1, 1, 1));
    EXPECT_EQ(shown.at(5, 4), rgb(1, 1, 1));
    EXPECT_EQ(shown.at(6, 4), rgb(0, 0, 0));  // drawn but never presented
    EXPECT_EQ(shown.at(2, 5), rgb(0, 0, 0));
    // Screen position is the frame's corner plus the surface position: (10, 10) + (2, 3).
    EXPECT_EQ(b->compose().at(12, 13), rgb(1, 1, 1));

    b->present(7, framebuffer, {35, 15, 60, 60});  // cut to the framebuffer
    b->present(7, framebuffer, {50, 50, 60, 60});  // nothing to show
    b->present(99, framebuffer, {0, 0, 4, 4});     // no such surface
    // Two of the four calls count. The first adds 4 × 2 = 8; the next is cut to {35, 15, 40, 20}
    // and adds 5 × 5 = 25, making 33.
    PresentStats stats = b->presented();
    EXPECT_EQ(stats.count, 2);
    EXPECT_EQ(stats.area, 4 * 2 + 5 * 5);
    ASSERT_EQ(stats.rects.size(), 2u);
    EXPECT_EQ(stats.rects[1], (std::pair<SurfaceId, Rect>{7, {35, 15, 40, 20}}));
    b->resetPresented();
    EXPECT_EQ(b->presented().count, 0);
    EXPECT_EQ(b->presented().area, 0);

    b->present(7, Bitmap(20, 20, rgb(2, 2, 2)), {0, 0, 1, 1});  // resized framebuffer
    // The stored picture takes the size of the framebuffer, although the surface's frame is still
    // 40 wide.
    EXPECT_EQ(b->surfaceImage(7)->width(), 20);
    EXPECT_EQ(b->surfaceImage(7)->at(0, 0), rgb(2, 2, 2));
    EXPECT_EQ(b->surfaceImage(7)->at(1, 0), rgb(0, 0, 0));
}

TEST(HeadlessBackend, PointerCursorAndBellAreRecorded) {
    auto b = makeBackend(screenOf(10, 10));
    b->createSurface(3, SurfaceDescription{{0, 0, 5, 5}});
    b->grabPointer(3);
    b->setCursorVisible(false);
    IconImage skull{Bitmap(32, 32, rgb(9, 9, 9)), std::vector<std::uint8_t>(32 * 32), {16, 16}};
    b->setCursor(&skull);
    b->beep();
    b->beep();
    // This is a snapshot, so the later changes have to be read through a new call to pointer().
    PointerState p = b->pointer();
    EXPECT_EQ(p.grab, 3u);
    EXPECT_FALSE(p.cursorVisible);
    ASSERT_TRUE(p.customCursor);
    EXPECT_EQ(p.cursor->hotspot, (Point{16, 16}));
    EXPECT_EQ(p.beeps, 2);
    b->setCursor(nullptr);
    b->destroySurface(3);  // a destroyed surface holds no grab
    EXPECT_FALSE(b->pointer().customCursor);
    // Zero stands for no grab.
    EXPECT_EQ(b->pointer().grab, 0u);
}

TEST(HeadlessBackend, PngRoundTripKeepsEveryPixel) {
    TempDir dir;
    Bitmap picture(7, 5);
    for (int y = 0; y < 5; ++y) {
        // The factors keep each channel within a byte (at most 216, 240 and 24) and give every
        // pixel its own colour, so swapped axes or channels would show.
        for (int x = 0; x < 7; ++x) picture.set(x, y, rgb(x * 36, y * 60, (x * y) % 256));
    }
    std::string error;
    ASSERT_TRUE(writePng(picture, dir.file("a.png"), error)) << error;
    std::optional<Bitmap> back = readPng(dir.file("a.png"), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, picture);

    EXPECT_FALSE(readPng(dir.file("missing.png"), error));
    EXPECT_FALSE(error.empty());
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before it is read. It starts with the PNG signature and then breaks off, which must fail
    // rather than yield a picture.
    std::ofstream(dir.file("cut.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
    EXPECT_FALSE(readPng(dir.file("cut.png"), error));
    EXPECT_FALSE(writePng(picture, dir.file("no/such/dir.png"), error));
    EXPECT_FALSE(writePng(Bitmap(), dir.file("empty.png"), error));
}

TEST(HeadlessBackend, StandaloneWaitEndsAtTheDeadlineOrASignal) {
    // No driver is attached, so the backend waits in real time; -1 means there is no signal
    // descriptor to watch.
    auto b = makeBackend(screenOf(10, 10));
    Millis start = b->clock().now();
    EXPECT_FALSE(b->waitEvent(start + 30, -1));  // the real clock reaches it
    EXPECT_GE(b->clock().now(), start + 30);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    Event key;
    key.kind = EventKind::KeyDown;
    // The key is queued before the pipe is written, so both are ready at the first wait. The
    // signal must still win, and the key must not be lost.
    b->inject(key);
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    for (int i = 0; i < 2; ++i) {  // the fd is left to its owner: still readable
        std::optional<Event> e = b->waitEvent(std::nullopt, fds[0]);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->kind, EventKind::Signal);
    }
    char c;
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
    // Once the byte has been read, the descriptor is quiet and the waiting key comes out. Without
    // a deadline, this call would block if the key had been dropped.
    std::optional<Event> e = b->waitEvent(std::nullopt, fds[0]);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind, EventKind::KeyDown);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(HeadlessBackend, WritesAScreenshotWhenIdleAfterSomethingNew) {
    TempDir dir;
    Settings settings = screenOf(30, 20);
    settings.screenshotPath = dir.file("shot.png");
    auto b = makeBackend(settings);
    // A deadline one millisecond ahead makes the backend go idle briefly, which is when a
    // screenshot would be written.
    EXPECT_FALSE(b->waitEvent(b->clock().now() + 1, -1));
    EXPECT_FALSE(fs::exists(settings.screenshotPath));  // nothing presented yet

    showSolid(*b, 1, {5, 5, 15, 10}, rgb(200, 100, 50));
    EXPECT_FALSE(b->waitEvent(b->clock().now() + 1, -1));
    std::string error;
    std::optional<Bitmap> shot = readPng(settings.screenshotPath, error);
    ASSERT_TRUE(shot) << error;
    EXPECT_EQ(*shot, b->compose());

    // Removing the file makes a second write visible: it would reappear.
    fs::remove(settings.screenshotPath);
    EXPECT_FALSE(b->waitEvent(b->clock().now() + 1, -1));
    EXPECT_FALSE(fs::exists(settings.screenshotPath));  // nothing new since
}

// --- The driver ------------------------------------------------------------------------------

// A loop that records every event until Terminate, and a tick each time its deadline (every
// 1000 ms of the clock) passes.
struct Recorder {
    // Filled by the running program and read by the test, which may look only after a driver call
    // has returned or the run has ended.
    std::vector<Event> events;
    int ticks = 0;

    int run(Platform& p) {
        Backend& b = p.backend();
        Millis next = b.clock().now() + 1000;
        for (;;) {
            std::optional<Event> e = b.waitEvent(next, -1);
            if (!e) {
                ++ticks;
                // The next deadline is counted from the last one, not from the current time. A
                // clock jump over several deadlines therefore gives one tick for each, and events
                // in between do not delay them.
                next += 1000;
                continue;
            }
            events.push_back(*e);
            // The result counts the Terminate event too, since it is logged first.
            if (e->kind == EventKind::Terminate) return static_cast<int>(events.size());
        }
    }
};

std::vector<EventKind> kinds(const std::vector<Event>& events) {
    std::vector<EventKind> out;
    for (const Event& e : events) out.push_back(e.kind);
    return out;
}

TEST(HeadlessDriver, LoopSeesInjectedInputInOrderAndIsIdleAfterEachCall) {
    Recorder rec;
    // The program refers to the log, so the log must be declared before the run and outlive it.
    HeadlessRun run(screenOf(100, 100), [&](Platform& p) { return rec.run(p); });
    run.waitIdle();
    EXPECT_TRUE(rec.events.empty());

    run.click(10, 20);
    ASSERT_EQ(kinds(rec.events),
              (std::vector{EventKind::PointerMove, EventKind::ButtonDown, EventKind::ButtonUp}));
    EXPECT_EQ(rec.events[1].point, (Point{10, 20}));
    EXPECT_EQ(rec.events[1].button, 1);

    run.press(10, 20, 3);  // the pointer is already there: no move
    run.release(30, 40, 3);
    run.key(0x41, "a");
    run.close(77);
    // Three from the click, one for the press, two for the release (a move to the new place, then
    // the button), two for the key and one for the close request.
    ASSERT_EQ(rec.events.size(), 9u);
    EXPECT_EQ(kinds(rec.events).back(), EventKind::CloseRequest);
    EXPECT_EQ(rec.events[3].kind, EventKind::ButtonDown);
    EXPECT_EQ(rec.events[3].button, 3);
    EXPECT_EQ(rec.events[4].kind, EventKind::PointerMove);
    EXPECT_EQ(rec.events[4].point, (Point{30, 40}));
    EXPECT_EQ(rec.events[6].text, "a");
    EXPECT_EQ(rec.events[6].key, 0x41u);
    EXPECT_EQ(rec.events[7].kind, EventKind::KeyUp);
    EXPECT_EQ(rec.events[8].surface, 77u);

    run.terminate();
    EXPECT_TRUE(run.finished());
    // The nine events above plus Terminate; join passes on the program's return value.
    EXPECT_EQ(run.join(), 10);
}

TEST(HeadlessDriver, TheClockMovesOnlyWhenAdvanced) {
    Recorder rec;
    HeadlessRun run(screenOf(100, 100), [&](Platform& p) { return rec.run(p); });
    run.waitIdle();
    // The recorder's first deadline is 1000 ms after this, so 999 gives no tick and one more gives
    // the first.
    Millis start = run.now();
    run.click(1, 1);
    EXPECT_EQ(run.now(), start);
    EXPECT_EQ(rec.events[1].time, start);

    run.advanceClock(999);
    EXPECT_EQ(rec.ticks, 0);
    run.advanceClock(1);
    EXPECT_EQ(rec.ticks, 1);
    // The clock goes from start + 1000 to start + 3500, past the deadlines at 2000 and 3000; the
    // next one, at 4000, is not reached.
    run.advanceClock(2500);  // passes two more deadlines in one step
    EXPECT_EQ(rec.ticks, 3);
    EXPECT_EQ(run.now(), start + 3500);
}

TEST(HeadlessDriver, JoinRethrowsAndTheDestructorEndsARunningProgram) {
    {
        HeadlessRun run(screenOf(10, 10),
                        [](Platform&) -> int { throw std::runtime_error("boom"); });
        // The exception thrown inside the program must reach the test through join.
        EXPECT_THROW(run.join(), std::runtime_error);
    }
    Recorder rec;
    {
        // Nothing waits for the loop here, so the destructor may ask for the end before the
        // program has started waiting; Terminate must arrive all the same.
        HeadlessRun run(screenOf(10, 10), [&](Platform& p) { return rec.run(p); });
    }
    ASSERT_FALSE(rec.events.empty());
    EXPECT_EQ(rec.events.back().kind, EventKind::Terminate);
}

// A small windowed program: one bordered pop-up at (100, 200), 200 × 50, with timer 7 every
// 500 ms; it records the messages its procedure gets and ends when the window is closed.
struct Seen {
    UINT message;
    WPARAM wParam;
    // The two halves of lParam, which are client coordinates for mouse messages only; for WM_TIMER
    // and WM_CLOSE they mean no position.
    int x, y;
};
// It is global because a window procedure is a plain function pointer and cannot carry the test's
// state.
std::vector<Seen>* g_seen = nullptr;  // the test's log, written on the loop thread

// Messages not listed go to DefWindowProc unlogged, WM_RBUTTONUP among them, so a right click
// leaves only its press in the log.
LRESULT recordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            SetTimer(hwnd, 7, 500, nullptr);
            return 0;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_TIMER:
        case WM_CLOSE:
            g_seen->push_back({msg, wParam, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            // DestroyWindow sends WM_DESTROY before it returns; that posts the quit message with
            // code 3, which ends the loop and becomes the program's result.
            if (msg == WM_CLOSE) DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            KillTimer(hwnd, 7);
            PostQuitMessage(3);
            return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

int windowedProgram(Platform&) {
    WNDCLASS wc{};
    // Without this style a second quick press would arrive as another WM_LBUTTONDOWN, never as
    // WM_LBUTTONDBLCLK.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = recordingProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = "Driven";
    if (!RegisterClass(&wc)) return -1;
    CreateWindow("Driven", "driven", WS_POPUP | WS_BORDER | WS_VISIBLE, 100, 200, 200, 50, nullptr,
                 nullptr, nullptr, nullptr);
    MSG msg;
    // GetMessage returns zero on WM_QUIT, whose wParam holds the code given to PostQuitMessage.
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

class DrivenWindow : public ::testing::Test {
  protected:
    // Points the procedure at the log before the run starts and away after it has ended.
    struct Hook {
        explicit Hook(std::vector<Seen>* log) { g_seen = log; }
        ~Hook() { g_seen = nullptr; }
    };

    std::vector<UINT> messages() const {
        std::vector<UINT> out;
        for (const Seen& s : seen) out.push_back(s.message);
        return out;
    }

    // The order of these three members matters. They are built from the top down, so the log and
    // the hook are ready before the program starts, and destroyed from the bottom up, so the
    // program has ended before the hook and the log go.
    std::vector<Seen> seen;
    Hook hook{&seen};
    HeadlessRun run{screenOf(640, 480), windowedProgram};
};

TEST_F(DrivenWindow, ProcedureSeesInjectedInputInOrderAndThePaintedScreen) {
    // The window must be created and painted before its surface can be found and its pixels read.
    run.waitIdle();
    std::optional<SurfaceId> surface = run.findSurface("driven");
    ASSERT_TRUE(surface);
    Bitmap screen = run.screen();
    EXPECT_EQ(screen.at(100, 200), rgb(0, 0, 0));        // border
    EXPECT_EQ(screen.at(150, 220), rgb(192, 192, 192));  // erased client
    EXPECT_EQ(screen.at(99, 200), HeadlessBackend::kDesktop);

    run.press(111, 206);
    run.move(120, 210);
    run.release(120, 210);
    run.click(150, 230, 3);
    ASSERT_EQ(messages(), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE,
                                             WM_LBUTTONUP, WM_MOUSEMOVE, WM_RBUTTONDOWN}));
    // The client area starts at (101, 201), one pixel inside the window's corner, so the press at
    // (111, 206) arrives as (10, 5) and the release at (120, 210) as (19, 9).
    EXPECT_EQ(seen[1].x, 10);  // client coordinates: inside the 1-pixel border
    EXPECT_EQ(seen[1].y, 5);
    EXPECT_EQ(seen[3].x, 19);
    EXPECT_EQ(seen[3].y, 9);

    seen.clear();
    // The pointer was left at (150, 230), hence the leading move. The second press replaces
    // WM_LBUTTONDOWN with WM_LBUTTONDBLCLK, and its release is reported as usual.
    run.doubleClick(111, 206);
    EXPECT_EQ(messages(), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                             WM_LBUTTONDBLCLK, WM_LBUTTONUP}));

    seen.clear();
    run.close(*surface);
    EXPECT_EQ(messages(), (std::vector<UINT>{WM_CLOSE}));
    EXPECT_EQ(run.join(), 3);
}

TEST_F(DrivenWindow, AdvancingTheClockFiresTheTimerOncePerPeriod) {
    run.waitIdle();
    // The timer was set at creation and the clock has stood still since, so it is due at exactly
    // 500.
    run.advanceClock(499);
    EXPECT_TRUE(seen.empty());
    run.advanceClock(1);
    ASSERT_EQ(messages(), (std::vector<UINT>{WM_TIMER}));
    EXPECT_EQ(seen[0].wParam, 7u);
    run.advanceClock(500);
    EXPECT_EQ(seen.size(), 2u);
    run.terminate();  // every window is asked to close
    // WM_CLOSE is last because the WM_DESTROY that follows it is not logged. The program ends by
    // its ordinary route and so still returns 3.
    EXPECT_EQ(messages().back(), static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(run.join(), 3);
}

}  // namespace
}  // namespace win16
