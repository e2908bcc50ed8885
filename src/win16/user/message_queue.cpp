#include "user/message_queue.h"

#include <algorithm>
#include <string>

#include "core/platform.h"
#include "profile/profile_service.h"
#include "user/window_manager.h"
#include "utf8.h"

namespace win16 {

namespace {
constexpr int kMaxEventsPerRound = 256;  // so a flood of input cannot starve paint forever
constexpr UINT kFirstThreadTimerId = 0x7000;
}  // namespace

// --- Timers ---------------------------------------------------------------------------------

UINT TimerList::set(HandleValue hwnd, UINT id, UINT period, Millis now) {
    Millis every = period == 0 ? kMinimumPeriod : static_cast<Millis>(period);
    if (!hwnd) {
        id = kFirstThreadTimerId + nextFreeId_++;  // a timer of no window gets a fresh id
    } else if (id == 0) {
        return 0;
    }
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it != timers_.end()) {
        it->period = every;
        it->due = now + every;
    } else {
        timers_.push_back({hwnd, id, every, now + every});
    }
    return id;
}

bool TimerList::kill(HandleValue hwnd, UINT id) {
    return std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }) > 0;
}

void TimerList::forgetWindow(HandleValue hwnd) {
    std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd; });
}

std::optional<Millis> TimerList::nextDue() const {
    if (timers_.empty()) return std::nullopt;
    return std::min_element(timers_.begin(), timers_.end(),
                            [](const Timer& a, const Timer& b) { return a.due < b.due; })
        ->due;
}

bool TimerList::takeDue(Millis now, MSG& out) {
    auto it = std::min_element(timers_.begin(), timers_.end(),
                               [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (it == timers_.end() || it->due > now) return false;
    out = MSG{};
    out.hwnd = fromValue<HWND>(it->hwnd);
    out.message = WM_TIMER;
    out.wParam = it->id;
    it->due = now + it->period;
    return true;
}

// --- Queue ------------------------------------------------------------------------------------

MessageQueue::MessageQueue(Platform& platform)
    : platform_(platform), router_(platform), signals_(SignalPipe::install()) {
    if (signals_) wakes_.watch(signals_->fd(), [this] { takeSignals(); });
    if (int watch = platform_.profiles().watchFd(); watch >= 0)
        wakes_.watch(watch, [this] { takeProfileChanges(); });
}

MSG MessageQueue::stamp(MSG msg) const {
    msg.time = static_cast<DWORD>(platform_.backend().clock().now());
    return msg;
}

bool MessageQueue::next(MSG& msg, bool wait, bool leaveQuit) {
    bool taken = take(msg, wait, leaveQuit);
    if (msg.message != WM_NULL) lastMessageTime_ = msg.time;
    return taken;
}

bool MessageQueue::take(MSG& msg, bool wait, bool leaveQuit) {
    for (;;) {
        if (!posted_.empty()) {
            msg = posted_.front();
            posted_.pop_front();
            return true;
        }
        if (quit_) {
            msg = stamp(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(*quit_), 0, 0, {}});
            if (!leaveQuit) quit_.reset();
            return false;
        }
        collectEvents();
        routeInput();
        if (!posted_.empty() || quit_) continue;
        if (!input_.empty()) {
            msg = input_.front().msg;
            lastKey_ = msg;
            noteKey(msg);
            lastKeyText_ = std::move(input_.front().text);
            input_.pop_front();
            return true;
        }
        if (HandleValue h = platform_.windows().windowNeedingPaint()) {
            msg = stamp(MSG{fromValue<HWND>(h), WM_PAINT, 0, 0, 0, {}});
            return true;
        }
        Millis now = platform_.backend().clock().now();
        if (timers_.takeDue(now, msg)) {
            msg.time = static_cast<DWORD>(now);
            return true;
        }
        if (!wait) {
            msg = MSG{};
            return false;
        }
        if (platform_.onIdle()) continue;
        std::optional<Millis> wake = timers_.nextDue();
        if (std::optional<Millis> look = shellDueHook_ ? shellDueHook_() : std::nullopt)
            wake = wake ? std::min(*wake, *look) : *look;
        if (auto ev = platform_.backend().waitEvent(wake, signalFd())) handleEvent(*ev);
    }
}

void MessageQueue::noteKey(const MSG& msg) {
    if (msg.wParam >= keysHeld_.size()) return;
    if (msg.message == WM_KEYDOWN) keysHeld_.set(msg.wParam);
    if (msg.message == WM_KEYUP) keysHeld_.reset(msg.wParam);
}

MessageQueue::Pump MessageQueue::pumpOne(bool wait) {
    MSG msg;
    if (!next(msg, wait, true)) return msg.message == WM_QUIT ? Pump::Quit : Pump::Idle;
    translate(msg);
    platform_.windows().send(toValue(msg.hwnd), msg.message, msg.wParam, msg.lParam);
    return Pump::Dispatched;
}

// Takes what the backend already holds without waiting, so input keeps its place before
// paint and timers.
void MessageQueue::collectEvents() {
    platform_.windows().hotKeys().settle();
    Backend& backend = platform_.backend();
    for (int i = 0; i < kMaxEventsPerRound; ++i) {
        std::optional<Event> ev = backend.waitEvent(backend.clock().now(), signalFd());
        if (!ev) return;
        handleEvent(*ev);
    }
}

// Moves that pile up before the program takes them merge into the latest: the program sees
// where the pointer is, not every point it passed while it was busy.
void MessageQueue::queueInput(const Event& ev) {
    if (ev.kind == EventKind::PointerMove && !hardware_.empty()) {
        Event& last = hardware_.back();
        if (last.kind == EventKind::PointerMove && last.surface == ev.surface) {
            last = ev;
            return;
        }
    }
    hardware_.push_back(ev);
}

// Turns waiting events into messages until one makes a message (an event over no window, or
// over a disabled one, makes none). Routing sends WM_SETCURSOR, whose handler may post or
// quit; what it posts goes first.
void MessageQueue::routeInput() {
    while (input_.empty() && !hardware_.empty() && posted_.empty() && !quit_) {
        Event ev = std::move(hardware_.front());
        hardware_.pop_front();
        router_.route(ev, input_);
    }
}

void MessageQueue::handleEvent(const Event& ev) {
    WindowManager& windows = platform_.windows();
    switch (ev.kind) {
        case EventKind::PointerMove:
        case EventKind::PointerLeave:
        case EventKind::ButtonDown:
        case EventKind::ButtonUp:
        case EventKind::KeyDown:
        case EventKind::KeyUp:
            queueInput(ev);
            break;
        case EventKind::Expose:
            windows.expose(ev.surface, ev.rect);
            break;
        case EventKind::Configured:
            windows.configured(ev.surface, ev.rect);
            break;
        case EventKind::CloseRequest:
            if (windows.find(ev.surface)) post(ev.surface, WM_CLOSE, 0, 0);
            break;
        case EventKind::Terminate:
            terminate();
            break;
        case EventKind::Signal:
            wakes_.dispatch();
            break;
        case EventKind::CaptureLost:
            windows.captureLost(ev.surface);
            break;
        case EventKind::Drop:
            if (shellEventHook_) shellEventHook_(ev);
            break;
        case EventKind::DisplayChanged:
            announceDisplayChange();
            break;
        case EventKind::HotKey:
            windows.hotKeys().pressed(ev);
            break;
        case EventKind::OtherWindow:
            windows.shellHooks().otherWindow(ev);
            break;
        case EventKind::DesktopBarsChanged:
            if (shellEventHook_) shellEventHook_(ev);
            break;
        case EventKind::Wake:
            break;
    }
}

// An ended child goes to the shell at once (onChildEnded). A change of the profile files is
// read before a request to end is taken, so the save at the end knows of an edit made just
// before it.
void MessageQueue::takeSignals() {
    SignalPipe::Arrived arrived = signals_ ? signals_->drain() : SignalPipe::Arrived{};
    if (arrived.childEnded && childEndedHook_) childEndedHook_();
    platform_.profiles().readChangesOnDisk(arrived.reload);
    announceProfileNews();
    if (arrived.terminate) terminate();
}

void MessageQueue::takeProfileChanges() {
    platform_.profiles().readChangesOnDisk();
    announceProfileNews();
}

bool MessageQueue::announceProfileNews() {
    std::optional<std::string> news = platform_.profiles().takeNews();
    if (!news || sessionEnding_) return false;
    LPARAM section = 0;
    if (!news->empty())
        section = reinterpret_cast<LPARAM>(newsSections_.insert(std::move(*news)).first->c_str());
    for (HandleValue h : platform_.windows().topLevelWindows())
        post(h, WM_WININICHANGE, 0, section);
    return true;
}

// Every top-level window is asked to close, so the program saves and ends normally; a
// program that has no window yet gets the quit request, which ends its loops as they come.
// A request that is still queued is not repeated, so a backend that reports a lost display
// more than once cannot flood the queue.
void MessageQueue::terminate() {
    sessionEnding_ = true;
    const std::vector<HandleValue> windows = platform_.windows().topLevelWindows();
    if (windows.empty()) postQuit(0);
    for (HandleValue h : windows) {
        HWND hwnd = fromValue<HWND>(h);
        bool queued =
            posted_.anyOf([&](const MSG& m) { return m.hwnd == hwnd && m.message == WM_CLOSE; });
        if (!queued) post(h, WM_CLOSE, 0, 0);
    }
}

bool MessageQueue::endRequested() {
    takeSignals();  // the pipe does not block: this returns at once when nothing came
    return sessionEnding_;
}

// Every top-level window hears the new primary size once, in the order of its stacking.
void MessageQueue::announceDisplayChange() {
    Size screen = platform_.backend().screenSize();
    LPARAM size =
        MAKELPARAM(static_cast<unsigned>(screen.width), static_cast<unsigned>(screen.height));
    for (HandleValue h : platform_.windows().topLevelWindows())
        post(h, WM_DISPLAYCHANGE, kBitsPerPixel, size);
}

bool MessageQueue::post(HandleValue hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !platform_.windows().find(hwnd)) return false;
    if (posted_.size() >= kMaxPosted) return false;
    posted_.push_back(stamp(MSG{fromValue<HWND>(hwnd), msg, wParam, lParam, 0, {}}));
    return true;
}

void MessageQueue::postQuit(int code) {
    quit_ = code;
}

namespace {

// Characters a key types when the backend gave no text for it.
int controlCharOf(WPARAM key) {
    switch (key) {
        case VK_RETURN:
            return '\r';
        case VK_ESCAPE:
            return 0x1B;
        case VK_TAB:
            return '\t';
        case 0x08:
            return 0x08;
        default:
            return -1;
    }
}

}  // namespace

bool MessageQueue::translate(const MSG& msg) {
    if (msg.message != WM_KEYDOWN) return false;
    bool ours = msg.hwnd == lastKey_.hwnd && msg.message == lastKey_.message &&
                msg.wParam == lastKey_.wParam && msg.time == lastKey_.time;
    std::string chars;
    if (ours) chars = latin1FromUtf8(lastKeyText_);
    if (chars.empty()) {
        if (int c = controlCharOf(msg.wParam); c >= 0) chars += static_cast<char>(c);
    }
    for (char c : chars)
        post(toValue(msg.hwnd), WM_CHAR, static_cast<unsigned char>(c), msg.lParam);
    return !chars.empty();
}

UINT MessageQueue::setTimer(HandleValue hwnd, UINT id, UINT period) {
    if (hwnd && !platform_.windows().find(hwnd)) return 0;
    return timers_.set(hwnd, id, period, platform_.backend().clock().now());
}

bool MessageQueue::killTimer(HandleValue hwnd, UINT id) {
    return timers_.kill(hwnd, id);
}

void MessageQueue::forgetWindow(HandleValue hwnd) {
    timers_.forgetWindow(hwnd);
    HWND h = fromValue<HWND>(hwnd);
    posted_.eraseIf([&](const MSG& m) { return m.hwnd == h; });
    input_.eraseIf([&](const InputMessage& m) { return m.msg.hwnd == h; });
}

}  // namespace win16
