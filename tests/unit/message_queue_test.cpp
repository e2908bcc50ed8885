/*
 * Checks the order in which the message queue hands out its messages, and how timers, keys,
 * signals and desktop events turn into them. Most tests create windows on the fixture's platform,
 * raise events or move the virtual clock, then drain the queue with pump() or a GetMessage loop.
 * They compare the returned messages, or those recorded in seen, which is cleared first where
 * earlier traffic would get in the way. The waiting test runs its program on a separate thread,
 * and the SignalPipe tests use the pipe directly, without windows.
 */
#include "user/message_queue.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "core/signals.h"
#include "headless_run.h"
#include "user_fixture.h"

namespace win16::test {
namespace {

using MessageQueueTest = UserTest;

std::vector<UINT> kinds(const std::vector<MSG>& msgs) {
    std::vector<UINT> out;
    for (const MSG& m : msgs) out.push_back(m.message);
    return out;
}

TEST_F(MessageQueueTest, PostedComeBeforeInputBeforePaintBeforeTimers) {
    registerClass("c");
    HWND h = popup("c", 0, 0, 100, 100);  // visible: needs its first paint
    // The sources are made ready in roughly the reverse of the expected order, so arrival order
    // alone could not give the right result. The timer is already due when the click and the two
    // posts arrive.
    SetTimer(h, 5, 10, nullptr);
    headless->advanceClock(10);
    pointer(EventKind::ButtonDown, 20, 20, 1);
    PostMessage(h, WM_USER + 1, 0, 0);
    PostMessage(h, WM_USER + 2, 0, 0);
    std::vector<MSG> got = pump();
    EXPECT_EQ(kinds(got),
              (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_LBUTTONDOWN, WM_PAINT, WM_TIMER}));
    EXPECT_EQ(got.back().wParam, 5u);
}

TEST_F(MessageQueueTest, QuitEndsTheLoopWithItsCodeAfterPostedMessages) {
    registerClass("c");
    HWND h = popup("c", 0, 0, 10, 10);
    // Quit is requested before WM_USER is posted, yet WM_USER must still come out first: the
    // request waits until the posted messages are gone.
    PostQuitMessage(42);
    PostMessage(h, WM_USER, 0, 0);
    MSG msg;
    int dispatched = 0;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_USER) ++dispatched;
        DispatchMessage(&msg);
    }
    EXPECT_EQ(dispatched, 1);
    // GetMessage fills msg even when it returns zero for WM_QUIT, which is why the exit code can
    // be read after the loop.
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 42u);
}

// A modal loop inside a handler sees the quit request, ends, and leaves it for the outer loop.
TEST_F(MessageQueueTest, NestedLoopsShareTheQueueAndLeaveQuitToTheOuterOne) {
    registerClass("c");
    HWND h = popup("c", 0, 0, 10, 10);
    // Takes the first paint out of the way, so that only the posted messages are left to follow.
    pump();
    std::optional<MessageQueue::Pump> innerEnd;
    // WM_USER posts two more messages and runs a loop of its own before returning. That inner loop
    // dispatches WM_USER + 2, which calls this handler again and asks to quit with 3. The inner
    // loop then gets Quit, but the request stays in the queue, so the outer GetMessage ends with
    // the same code.
    handler = [&](HWND hwnd, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 2) PostQuitMessage(3);
        if (m != WM_USER) return std::nullopt;
        PostMessage(hwnd, WM_USER + 1, 0, 0);
        PostMessage(hwnd, WM_USER + 2, 0, 0);
        MessageQueue::Pump r;
        while ((r = platform->queue().pumpOne(true)) == MessageQueue::Pump::Dispatched) {
        }
        innerEnd = r;
        return 0;
    };
    PostMessage(h, WM_USER, 0, 0);
    seen.clear();
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    EXPECT_EQ(messagesTo(h), (std::vector<UINT>{WM_USER, WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(innerEnd, MessageQueue::Pump::Quit);
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(MessageQueueTest, TimersTickOnTheVirtualClockCoalescedAndCanBeKilled) {
    registerClass("c");
    // This window raises no WM_PAINT, so an empty pump() really means that no tick was due.
    HWND h = popup("c", 0, 0, 10, 10, 0);
    ASSERT_EQ(SetTimer(h, 1, 100, nullptr), 1u);
    EXPECT_TRUE(pump().empty());
    headless->advanceClock(99);
    EXPECT_TRUE(pump().empty());
    headless->advanceClock(1);
    EXPECT_EQ(kinds(pump()), (std::vector<UINT>{WM_TIMER}));

    headless->advanceClock(550);  // five periods pass while the program is busy
    EXPECT_EQ(kinds(pump()), (std::vector<UINT>{WM_TIMER})) << "one tick waits at a time";

    // Only the first call finds the timer. A timer already killed and an id that was not set both
    // give false.
    EXPECT_TRUE(KillTimer(h, 1));
    EXPECT_FALSE(KillTimer(h, 1));
    EXPECT_FALSE(KillTimer(h, 77));
    headless->advanceClock(1000);
    EXPECT_TRUE(pump().empty());

    SetTimer(h, 2, 0, nullptr);  // a zero period ticks once a second
    headless->advanceClock(999);
    EXPECT_TRUE(pump().empty());
    headless->advanceClock(1);
    EXPECT_EQ(kinds(pump()), (std::vector<UINT>{WM_TIMER}));
}

LRESULT plainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProc(h, m, w, l);
}

// The loop really sleeps until the timer's deadline: the program runs on its own thread and
// gets its tick only when the clock reaches it.
TEST(MessageLoop, GetMessageWaitsForTheNextTimer) {
    // Written on the program's thread and read on the test's, hence atomic. -1 stands for no tick
    // yet.
    std::atomic<Millis> tickedAt{-1};
    HeadlessRun run(Settings{}, [&](Platform& p) {
        WNDCLASS wc{};
        wc.lpfnWndProc = plainProc;
        wc.lpszClassName = "t";
        RegisterClass(&wc);
        HWND h = CreateWindow("t", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        SetTimer(h, 1, 60000, nullptr);
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0)) {
            if (msg.message == WM_TIMER) {
                // Records the time the program itself sees. The quit code 9 then ends the loop,
                // becomes the program's return value and comes back through join().
                tickedAt = p.backend().clock().now();
                PostQuitMessage(9);
            }
        }
        return static_cast<int>(msg.wParam);
    });
    // The program must have set its timer and gone to sleep before the clock is read; otherwise
    // the deadline would not be counted from start.
    run.waitIdle();
    Millis start = run.now();
    run.advanceClock(59999);
    EXPECT_EQ(tickedAt.load(), -1);
    run.advanceClock(1);
    // join() comes before the last check, because the program must have finished for its stored
    // time to be final.
    EXPECT_EQ(run.join(), 9);
    EXPECT_EQ(tickedAt.load(), start + 60000);
}

TEST_F(MessageQueueTest, TerminationSignalsReachEveryTopLevelWindowAsWmClose) {
    registerClass("c");
    // Each round has two windows, so every second WM_DESTROY ends that round's loop. The count
    // runs on over the three signals: 2, 4, 6. Quitting at the first would leave the other
    // window's close unchecked.
    int destroyed = 0;
    handler = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_DESTROY && ++destroyed % 2 == 0) PostQuitMessage(0);
        return std::nullopt;
    };
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        HWND a = popup("c", 0, 0, 10, 10);
        HWND b = popup("c", 20, 0, 10, 10);
        pump();
        seen.clear();
        // raise() returns only after a handler for the signal has run, so the request is already
        // there when the loop starts.
        ASSERT_EQ(std::raise(signal), 0);
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
        EXPECT_EQ(messagesTo(a).front(), WM_CLOSE) << signal;
        EXPECT_EQ(messagesTo(b).front(), WM_CLOSE) << signal;
        EXPECT_FALSE(IsWindow(a));
        EXPECT_FALSE(IsWindow(b));
    }
    EXPECT_EQ(std::raise(SIGPIPE), 0) << "ignored, not fatal";
}

// A request that comes before the program has made a window cannot be a close: it is the
// quit request, which ends the program's loops as they come.
TEST_F(MessageQueueTest, ATerminationSignalBeforeAnyWindowIsTheQuitRequest) {
    ASSERT_EQ(std::raise(SIGTERM), 0);
    MSG msg{};
    // As with GetMessage, false means WM_QUIT, and the message is filled in all the same.
    EXPECT_FALSE(platform->queue().next(msg, false, false));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 0u);
}

// Started under nohup, or in the background of a script, the process keeps ignoring what
// its starter ignored; SIGTERM still ends it.
TEST(SignalPipeTest, HangUpAndInterruptIgnoredByTheStarterStayIgnored) {
    for (int signal : {SIGHUP, SIGINT}) {
        struct sigaction ignore {
        }, before{}, during{}, after{};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        // The signal has to be ignored before the pipe is installed, since what is tested is how
        // install() treats a setting it finds. The earlier setting is kept in before, to be put
        // back at the end.
        ASSERT_EQ(sigaction(signal, &ignore, &before), 0);
        {
            // Lives in its own block so that its destructor has run before the setting is looked
            // at again.
            std::unique_ptr<SignalPipe> pipe = SignalPipe::install();
            ASSERT_TRUE(pipe);
            sigaction(signal, nullptr, &during);
            EXPECT_EQ(during.sa_handler, SIG_IGN) << signal;
            ASSERT_EQ(std::raise(signal), 0);
            EXPECT_FALSE(pipe->drain().any()) << signal;
            ASSERT_EQ(std::raise(SIGTERM), 0);
            EXPECT_TRUE(pipe->drain().terminate);
        }
        // One call does two jobs: it puts back the setting from before the test and reads into
        // after the one the pipe left behind.
        sigaction(signal, &before, &after);
        EXPECT_EQ(after.sa_handler, SIG_IGN) << "given back as it was";
    }
}

// The end of a child wakes the loop too, told apart from a request to end.
TEST(SignalPipeTest, AChildsEndIsToldApartFromARequestToEnd) {
    // Installed before the fork, so that the child's end cannot come too early to be noticed.
    std::unique_ptr<SignalPipe> pipe = SignalPipe::install();
    ASSERT_TRUE(pipe);
    pid_t pid = ::fork();
    // _exit leaves at once, without running the exit handlers or flushing the buffers copied from
    // the test process.
    if (pid == 0) ::_exit(0);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    pollfd p{pipe->fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 5000), 1) << "the pipe is readable";
    // drain() reports what has arrived and clears it, which is why the second drain below no
    // longer shows the child.
    SignalPipe::Arrived arrived = pipe->drain();
    EXPECT_TRUE(arrived.childEnded);
    EXPECT_FALSE(arrived.terminate);
    ASSERT_EQ(std::raise(SIGTERM), 0);
    arrived = pipe->drain();
    EXPECT_TRUE(arrived.terminate);
    EXPECT_FALSE(arrived.childEnded);
}

TEST_F(MessageQueueTest, RepeatedTerminationAsksOnlyOnceWhileTheRequestWaits) {
    registerClass("c");
    HWND h = popup("c", 0, 0, 10, 10);
    pump();
    seen.clear();
    handler = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CLOSE) return 0;  // a program that refuses to close
        return std::nullopt;
    };
    Event ev;
    ev.kind = EventKind::Terminate;
    // Both requests arrive before the queue is pumped, so they merge into a single WM_CLOSE. The
    // handler refuses it and the window lives on, so the third request, sent after the first was
    // delivered, makes a new one.
    headless->inject(ev);
    headless->inject(ev);
    pump();
    EXPECT_EQ(messagesTo(h), (std::vector<UINT>{WM_CLOSE}));
    headless->inject(ev);
    pump();
    EXPECT_EQ(messagesTo(h), (std::vector<UINT>{WM_CLOSE, WM_CLOSE})) << "a later one asks again";
}

TEST_F(MessageQueueTest, KeysGoToTheFocusAndTranslateIntoCharacters) {
    registerClass("c");
    HWND a = popup("c", 0, 0, 10, 10);
    HWND b = popup("c", 20, 0, 10, 10);
    SetFocus(a);
    Event ev;
    ev.kind = EventKind::KeyDown;
    ev.key = 'A';
    // Six bytes of UTF-8 make three characters, of one, two and three bytes. The text stays in ev
    // for the key-up event, which must not type it again.
    ev.text = "a\xC3\xA9\xE2\x82\xAC";  // "aé€"
    headless->inject(ev);
    ev.kind = EventKind::KeyUp;
    headless->inject(ev);
    std::vector<MSG> got = pump();
    std::vector<MSG> toA;
    // Paint messages are left out because both windows are new and still need their first one.
    for (const MSG& m : got)
        if (m.hwnd == a && m.message != WM_PAINT) toA.push_back(m);
    EXPECT_EQ(kinds(toA), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_CHAR, WM_CHAR, WM_KEYUP}));
    ASSERT_EQ(toA.size(), 5u);
    EXPECT_EQ(toA[1].wParam, static_cast<WPARAM>('a'));
    EXPECT_EQ(toA[2].wParam, 0xE9u);
    EXPECT_EQ(toA[3].wParam, static_cast<WPARAM>('?')) << "beyond Latin-1";
    for (const MSG& m : got) EXPECT_TRUE(m.hwnd != b || m.message == WM_PAINT);

    SetFocus(nullptr);  // without a focus, keys go to the window clicked last
    // The point (25, 5) lies inside b, which covers 20 to 30 across. The click itself is got[0],
    // so the key is expected at got[1] and its character at got[2].
    pointer(EventKind::ButtonDown, 25, 5, 1);
    ev.kind = EventKind::KeyDown;
    ev.key = VK_ESCAPE;
    ev.text.clear();
    headless->inject(ev);
    got = pump();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[1].hwnd, b);
    EXPECT_EQ(got[1].message, WM_KEYDOWN);
    EXPECT_EQ(got[2].message, WM_CHAR);
    EXPECT_EQ(got[2].wParam, 0x1Bu) << "a key without text still types its control character";
}

TEST_F(MessageQueueTest, TheDesktopMovesAndClosesWindows) {
    registerClass("c");
    HWND h = popup("c", 0, 0, 40, 40);
    pump();
    Event ev;
    ev.kind = EventKind::Configured;
    ev.surface = toValue(h);
    // The desktop reports 50 by 50 for a window of 40 by 40. Only the position is taken over, so
    // the right edge is 300 + 40 = 340.
    ev.rect = Rect::fromSize(300, 200, 50, 50);
    headless->inject(ev);
    pump();
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.right, 340) << "the size stays the program's";
    // Aimed at the window's new place and queued before the close request, which still overtakes
    // it. ev.surface still names the same window for that request.
    pointer(EventKind::ButtonDown, 310, 210, 1);
    ev.kind = EventKind::CloseRequest;
    headless->inject(ev);
    seen.clear();
    pump();
    // The posted close goes first; the click, taken when its window is gone, reaches nothing.
    EXPECT_EQ(messagesTo(h), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(h));
}

}  // namespace
}  // namespace win16::test
