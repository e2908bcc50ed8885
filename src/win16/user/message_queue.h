// The one message queue of the program's thread, with its timers.
//
// A message is taken in this order: posted messages, then the quit request, then input
// turned into messages, then WM_PAINT for a window with a non-empty update region, then a
// due WM_TIMER. Pointer and key events wait as they came, like a system queue, and each
// becomes a message only when it is taken: its window is chosen by the capture, the
// enabled windows and the stacking as the earlier messages left them. With nothing pending the
// platform goes idle (presents, commits profiles) and the backend waits until an event, the next
// timer deadline or a signal (a request to end, or the end of a started program, which is
// reaped at once). Modal loops (dialogs, message boxes) take messages
// through next() on the same thread.
#pragma once

#include <bitset>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backend.h"
#include "core/signals.h"
#include "handles.h"
#include "ring_queue.h"
#include "user/input_router.h"
#include "user/wake_set.h"
#include "win16.h"

namespace win16 {

class Platform;

// Timers produce WM_TIMER lazily when due, so at most one tick of a timer waits at a time.
class TimerList {
  public:
    static constexpr Millis kMinimumPeriod = 1000;  // for a zero period

    UINT set(HandleValue hwnd, UINT id, UINT period, Millis now);
    bool kill(HandleValue hwnd, UINT id);
    void forgetWindow(HandleValue hwnd);
    std::optional<Millis> nextDue() const;
    // The earliest due timer as a message; it is next due one period from `now`.
    bool takeDue(Millis now, MSG& out);

  private:
    struct Timer {
        HandleValue hwnd;
        UINT id;
        Millis period;
        Millis due;
    };
    std::vector<Timer> timers_;
    UINT nextFreeId_ = 1;
};

class MessageQueue {
  public:
    static constexpr std::size_t kMaxPosted = 10000;
    static constexpr WPARAM kBitsPerPixel = 32;  // every framebuffer is 32-bit XRGB

    explicit MessageQueue(Platform& platform);

    // Takes the next message. With `wait` it blocks until one is there; without, it returns
    // false at once with WM_NULL in `msg` when nothing is pending. A quit request yields
    // false with WM_QUIT in `msg`; `leaveQuit` keeps it queued so an outer loop ends too.
    bool next(MSG& msg, bool wait, bool leaveQuit);
    // GetMessageTime: the time of the message that next() took last (for input, when the
    // user gave it).
    DWORD lastMessageTime() const { return lastMessageTime_; }

    enum class Pump { Dispatched, Idle, Quit };
    // One turn of a modal loop: takes one message, translates and dispatches it. A quit
    // request stays queued (Pump::Quit) so that every loop around this one ends too.
    Pump pumpOne(bool wait);

    bool post(HandleValue hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void postQuit(int code);
    bool quitPending() const { return quit_.has_value(); }
    // The session is ending (a termination request, the display gone, the desktop session
    // over): the windows have been asked to close, and no one is there to answer a question.
    bool sessionEnding() const { return sessionEnding_; }
    void markSessionEnding() { sessionEnding_ = true; }
    // For a wait outside the loop (a launch, a command): takes the signals that arrived as the
    // loop would (an ended child is reaped, a request to end asks the windows to close) and
    // says whether the session is ending, so the wait can stop at once.
    bool endRequested();
    // Gives every top-level window WM_WININICHANGE for the news of the profile files
    // (ProfileService::takeNews), once; lParam names the one section that changed, or is 0
    // when more did. False when there was none, or the session is ending.
    bool announceProfileNews();
    // Posts the characters typed by a key message that this queue handed out.
    bool translate(const MSG& msg);

    // What the loop hands to the shell, which sets these when it starts: the display's events
    // that are the shell's (files dropped by a program on the display, other programs' desktop
    // bars changed), and the end of a child (reaped at once, so none waits as a zombie while
    // the loop sleeps).
    void onShellEvent(std::function<void(const Event&)> hook) { shellEventHook_ = std::move(hook); }
    void onChildEnded(std::function<void()> hook) { childEndedHook_ = std::move(hook); }
    // When the shell next wants the loop awake (the launch feedback's next look), if ever.
    void onShellDue(std::function<std::optional<Millis>()> hook) {
        shellDueHook_ = std::move(hook);
    }

    UINT setTimer(HandleValue hwnd, UINT id, UINT period);
    bool killTimer(HandleValue hwnd, UINT id);
    // Drops everything addressed to a window that is going away.
    void forgetWindow(HandleValue hwnd);

    // When the loop next wakes for a timer; nothing while no timer runs.
    std::optional<Millis> nextTimerDue() const { return timers_.nextDue(); }

    // What the backend waits on besides the display: the signal pipe and the helpers' pipes.
    int signalFd() const { return wakes_.fd(); }
    WakeSet& wakes() { return wakes_; }

    // Whether a key (a virtual key below 256) was down as of the last key message handed
    // out, so a shifted Tab reads Shift as it was when that Tab was pressed.
    bool keyHeld(unsigned virtualKey) const {
        return virtualKey < keysHeld_.size() && keysHeld_[virtualKey];
    }

  private:
    bool take(MSG& msg, bool wait, bool leaveQuit);
    void collectEvents();
    void queueInput(const Event& ev);
    void routeInput();
    void noteKey(const MSG& msg);
    void handleEvent(const Event& ev);
    void takeSignals();
    void takeProfileChanges();
    void terminate();
    void announceDisplayChange();
    MSG stamp(MSG msg) const;

    Platform& platform_;
    std::function<void(const Event&)> shellEventHook_;
    std::function<void()> childEndedHook_;
    std::function<std::optional<Millis>()> shellDueHook_;
    RingQueue<MSG> posted_;
    std::optional<int> quit_;
    bool sessionEnding_ = false;
    InputRouter router_;
    RingQueue<Event> hardware_;  // pointer and key events not yet turned into messages
    RingQueue<InputMessage> input_;
    TimerList timers_;
    std::unique_ptr<SignalPipe> signals_;
    WakeSet wakes_;
    std::set<std::string> newsSections_;  // the names WM_WININICHANGE points at, kept for good
    MSG lastKey_{};
    DWORD lastMessageTime_ = 0;
    std::bitset<256> keysHeld_;
    std::string lastKeyText_;
};

}  // namespace win16
