// How waiting works: waitEvent takes what is ready under the mutex (a pending signal, then
// queued input, then a passed deadline). With nothing ready it marks the loop idle, wakes
// waitIdle(), and blocks in poll() on the signal fd and the wake pipe, without the mutex.
// Every injection and clock step clears the idle mark under the mutex before it writes to the
// pipe, so waitIdle() cannot return between an injection and the loop's next idle wait.
#include "headless_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <tuple>

#include "png_file.h"

namespace win16 {

// --- Construction ------------------------------------------------------------------------

std::unique_ptr<HeadlessBackend> HeadlessBackend::create(const HeadlessOptions& options,
                                                         std::string& error) {
    // The pipe is made before the object because a constructor could not report the failure. With
    // it in hand, the constructor receives a working pipe, and `error` is written only when
    // nothing is returned.
    std::optional<SelfPipe> wake = SelfPipe::open();
    if (!wake) {
        error = "headless backend: cannot make a pipe";
        return nullptr;
    }
    return std::make_unique<HeadlessBackend>(options, std::move(*wake));
}

HeadlessBackend::HeadlessBackend(const HeadlessOptions& options, SelfPipe wake)
    : monitors_(options.monitors),
      displayName_(options.displayName),
      screenshotPath_(options.screenshotPath),
      wake_(std::move(wake)) {
    // Room for the whole list is taken once. present() stops adding at kListed entries, so its
    // emplace_back never has to reallocate.
    stats_.rects.reserve(PresentStats::kListed);
    // Changes in other programs' windows reach the loop as ordinary queued events. inject() locks
    // mutex_, so a method of others_ that reports a change must not be called while mutex_ is
    // held, or the thread would deadlock on itself.
    others_.onChange([this](Event e) { inject(std::move(e)); });
}

std::vector<DesktopBar> HeadlessBackend::otherDesktopBars() {
    std::lock_guard lock(mutex_);
    return otherBars_;
}

void HeadlessBackend::setOtherDesktopBars(std::vector<DesktopBar> bars) {
    {
        // The lock ends before inject(), which takes the same non-recursive mutex. Storing first
        // also means that a loop handling the event already reads the new bars.
        std::lock_guard lock(mutex_);
        otherBars_ = std::move(bars);
    }
    inject(Event{.kind = EventKind::DesktopBarsChanged});
}

HeadlessBackend::~HeadlessBackend() = default;

std::string HeadlessBackend::displayId() const {
    return "headless:" + displayName_;
}

Size HeadlessBackend::screenSize() const {
    std::lock_guard lock(mutex_);
    Size s;
    // Only far edges count. Two monitors spanning x 0 to 1024 and 1024 to 1824 give a width of
    // 1824, and the height is that of the lowest bottom edge.
    for (const Monitor& m : monitors_) {
        s.width = std::max(s.width, m.rect.right);
        s.height = std::max(s.height, m.rect.bottom);
    }
    return s;
}

std::vector<Monitor> HeadlessBackend::monitors() const {
    std::lock_guard lock(mutex_);
    return monitors_;
}

// --- Surfaces ------------------------------------------------------------------------------

void HeadlessBackend::createSurface(SurfaceId id, const SurfaceDescription& request) {
    std::lock_guard lock(mutex_);
    Surface& s = surfaces_[id];
    // An id used again starts from a blank record, so no visibility, bar or first-shown role of
    // its predecessor survives.
    s = Surface{};
    s.id = id;
    s.request = request;
    s.topmost = request.topmost;
    // A frame with right < left or bottom < top has a negative size; it becomes an empty image
    // instead.
    s.image = Bitmap(std::max(0, request.frame.width()), std::max(0, request.frame.height()));
    // Creation numbers only grow, which lets bottomToTop() put the newest of the surfaces not yet
    // restacked highest.
    s.created = ++created_;
}

// The reservation in reservations_ stays behind on purpose. A grab held by this surface ends
// silently, without the CaptureLost event that takePointerGrab() queues.
void HeadlessBackend::destroySurface(SurfaceId id) {
    std::lock_guard lock(mutex_);
    surfaces_.erase(id);
    std::erase(stacking_, id);
    if (pointer_.grab == id) pointer_.grab = 0;
}

void HeadlessBackend::showSurface(SurfaceId id, bool visible) {
    std::lock_guard lock(mutex_);
    auto it = surfaces_.find(id);
    if (it == surfaces_.end()) return;
    it->second.visible = visible;
    // Recorded on the first show only. A bar must therefore be set before that show to count as
    // DesktopBar here; setting or removing it later does not change the recorded role.
    if (visible && !it->second.roleWhenFirstShown)
        it->second.roleWhenFirstShown =
            it->second.bar ? SurfaceRole::DesktopBar : it->second.request.role;
}

void HeadlessBackend::moveSurface(SurfaceId id, const Rect& frame) {
    std::lock_guard lock(mutex_);
    // Only the frame changes. The image keeps its old size until present() brings a framebuffer
    // with other dimensions.
    if (auto it = surfaces_.find(id); it != surfaces_.end()) it->second.request.frame = frame;
}

void HeadlessBackend::setTopmost(SurfaceId id, bool topmost) {
    std::lock_guard lock(mutex_);
    if (auto it = surfaces_.find(id); it != surfaces_.end()) it->second.topmost = topmost;
}

void HeadlessBackend::setDesktopBar(SurfaceId id, const std::optional<DesktopBar>& bar) {
    std::lock_guard lock(mutex_);
    if (auto it = surfaces_.find(id); it != surfaces_.end()) it->second.bar = bar;
    // This does not depend on the surface being found, so a reservation can still be released
    // after its surface was destroyed. A bar without a reserved strip also drops an earlier
    // reservation.
    if (bar && bar->reserved)
        reservations_[id] = {id, bar->edge, *bar->reserved};
    else
        reservations_.erase(id);
}

Capabilities HeadlessBackend::capabilities() const {
    std::lock_guard lock(mutex_);
    return capabilities_;
}

void HeadlessBackend::setCapabilities(Capabilities capabilities) {
    std::lock_guard lock(mutex_);
    capabilities_ = capabilities;
}

std::vector<Reservation> HeadlessBackend::reservations() const {
    std::lock_guard lock(mutex_);
    std::vector<Reservation> out;
    for (const auto& [id, r] : reservations_) out.push_back(r);
    return out;
}

void HeadlessBackend::restack(const std::vector<SurfaceId>& topToBottom) {
    std::lock_guard lock(mutex_);
    // Ids are stored unchecked. One without a surface has no effect, since bottomToTop() walks
    // surfaces_ and only looks positions up here.
    stacking_ = topToBottom;
}

void HeadlessBackend::present(SurfaceId id, const Bitmap& framebuffer, const Rect& dirty) {
    std::lock_guard lock(mutex_);
    auto it = surfaces_.find(id);
    if (it == surfaces_.end()) return;
    Bitmap& image = it->second.image;
    if (image.width() != framebuffer.width() || image.height() != framebuffer.height()) {
        image = Bitmap(framebuffer.width(), framebuffer.height());  // resized: nothing shown yet
    }
    // Clipping comes before the statistics. For a 100 x 50 framebuffer, a dirty rectangle from
    // (-5, 0) to (20, 10) becomes (0, 0) to (20, 10) and adds 200 pixels; one wholly outside is
    // not counted as a call.
    Rect shown = dirty.intersect(framebuffer.bounds());
    if (shown.empty()) return;
    copyPixels(image, {shown.left, shown.top}, framebuffer, shown);
    ++stats_.count;
    stats_.area += static_cast<long long>(shown.width()) * shown.height();
    // Past kListed only the list stops growing; the count and area above stay exact.
    if (stats_.rects.size() < PresentStats::kListed) stats_.rects.emplace_back(id, shown);
    presentedSinceShot_ = true;
}

// --- Pointer, cursor, bell -------------------------------------------------------------

void HeadlessBackend::grabPointer(SurfaceId id) {
    std::lock_guard lock(mutex_);
    pointer_.grab = id;
}

void HeadlessBackend::ungrabPointer() {
    std::lock_guard lock(mutex_);
    pointer_.grab = 0;
}

void HeadlessBackend::setCursor(const IconImage* cursor) {
    std::lock_guard lock(mutex_);
    pointer_.customCursor = cursor != nullptr;
    pointer_.cursor = cursor ? std::optional<IconImage>(*cursor) : std::nullopt;
}

void HeadlessBackend::setCursorVisible(bool visible) {
    std::lock_guard lock(mutex_);
    pointer_.cursorVisible = visible;
}

void HeadlessBackend::beep() {
    std::lock_guard lock(mutex_);
    ++pointer_.beeps;
}

void HeadlessBackend::answerDrop(bool taken) {
    std::lock_guard lock(mutex_);
    pointer_.lastDropTaken = taken;
}

// --- Waiting -------------------------------------------------------------------------------

namespace {

Event signalEvent(Millis now) {
    Event e;
    e.kind = EventKind::Signal;
    e.time = now;
    return e;
}

bool readable(int fd) {
    if (fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    // The zero timeout makes this a plain check that never blocks, so waitEvent may call it while
    // holding the mutex. POLLHUP counts too: a pipe whose write end is closed reports it.
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP)) != 0;
}

}  // namespace

// Each wake-up leads back to the checks at the top, so waking for no reason does no harm. Queued
// input is returned even when the deadline has passed as well; a deadline equal to the clock's
// reading counts as passed.
std::optional<Event> HeadlessBackend::waitEvent(std::optional<Millis> deadline, int signalFd) {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (readable(signalFd)) return signalEvent(clock_.now());
            if (!queue_.empty()) {
                Event e = std::move(queue_.front());
                queue_.pop_front();
                return e;
            }
            if (deadline && clock_.now() >= *deadline) return std::nullopt;
            // Done before idle_ is set and under the same lock, so a driver released by this pass
            // finds the picture already written.
            screenshotIfNew();
            idle_ = true;
        }
        idleChanged_.notify_all();
        // An event injected after the lock was released is not missed: its byte stays in the pipe
        // and makes poll() return at once.
        blockUntilWoken(deadline, signalFd);
    }
}

void HeadlessBackend::blockUntilWoken(std::optional<Millis> deadline, int signalFd) {
    int timeout = -1;  // a frozen clock reaches no deadline by itself
    if (deadline && !clock_.manual()) {
        // A deadline that has just passed gives 0 rather than a negative number, which poll()
        // would take as no limit. A wait too long for an int is cut to 2147483647 ms; waitEvent
        // then finds the deadline still ahead and blocks again.
        Millis left = std::max<Millis>(0, *deadline - clock_.now());
        timeout = static_cast<int>(std::min<Millis>(left, std::numeric_limits<int>::max()));
    }
    pollfd fds[2] = {{wake_.readFd(), POLLIN, 0}, {signalFd, POLLIN, 0}};
    // With a negative signal fd only the first entry, the wake pipe, is watched.
    int n = ::poll(fds, signalFd >= 0 ? 2 : 1, timeout);
    // EINTR just means a signal handler ran, and waitEvent's next pass sees what it left behind.
    if (n < 0 && errno != EINTR) std::perror("headless backend: poll");
    // Draining several posts at once loses nothing: callers change the state under the mutex
    // before they post, and waitEvent looks at that state again after this.
    wake_.drain();
}

// Needs the mutex held, as composeLocked() reads the surfaces. The flag is cleared before writing,
// so a failed write is reported once and not tried again until something new is presented.
void HeadlessBackend::screenshotIfNew() {
    if (screenshotPath_.empty() || !presentedSinceShot_) return;
    presentedSinceShot_ = false;
    std::string error;
    if (!writePng(composeLocked(), screenshotPath_, error)) {
        std::fprintf(stderr, "headless backend: screenshot: %s\n", error.c_str());
    }
}

// --- Driver side ---------------------------------------------------------------------------

void HeadlessBackend::attachDriver() {
    clock_.takeOver();
}

void HeadlessBackend::inject(Event event) {
    {
        std::lock_guard lock(mutex_);
        // Zero stands for "no time given"; an event with its own time keeps it.
        if (event.time == 0) event.time = clock_.now();
        queue_.push_back(std::move(event));
        idle_ = false;
    }
    wake_.post();
}

bool HeadlessBackend::grabHotKey(unsigned modifiers, unsigned key) {
    std::lock_guard lock(mutex_);
    // A combination matches only with exactly the same modifiers and key.
    if (!capabilities_.globalHotKeys || hotKeysElsewhere_.count({modifiers, key})) return false;
    // insert() reports false for a combination the program already holds, so a second grab without
    // a release is refused.
    return hotKeys_.insert({modifiers, key}).second;
}

void HeadlessBackend::releaseHotKey(unsigned modifiers, unsigned key) {
    std::lock_guard lock(mutex_);
    hotKeys_.erase({modifiers, key});
}

void HeadlessBackend::holdHotKeyElsewhere(unsigned modifiers, unsigned key) {
    std::lock_guard lock(mutex_);
    // A combination the program already holds is not taken from it; only later grabs are refused.
    hotKeysElsewhere_.insert({modifiers, key});
}

// Queues the event itself instead of calling inject(), so that the check and the push happen under
// one lock and the combination cannot be released between them. Calling inject() here with the
// lock held would deadlock.
bool HeadlessBackend::pressHotKey(unsigned modifiers, unsigned key, bool repeat) {
    {
        std::lock_guard lock(mutex_);
        if (!hotKeys_.count({modifiers, key})) return false;
        Event press{.kind = EventKind::HotKey, .key = key, .time = clock_.now()};
        press.modifiers = modifiers;
        press.repeat = repeat;
        queue_.push_back(std::move(press));
        idle_ = false;
    }
    wake_.post();
    return true;
}

std::set<std::pair<unsigned, unsigned>> HeadlessBackend::hotKeys() const {
    std::lock_guard lock(mutex_);
    return hotKeys_;
}

void HeadlessBackend::takePointerGrab() {
    {
        std::lock_guard lock(mutex_);
        // Without a grab there is nothing to lose, so no event is queued and the loop is not
        // woken.
        if (pointer_.grab == 0) return;
        Event lost;
        lost.kind = EventKind::CaptureLost;
        // The surface is noted before the grab is cleared below, since the event must name the one
        // that lost it.
        lost.surface = pointer_.grab;
        lost.time = clock_.now();
        pointer_.grab = 0;
        queue_.push_back(std::move(lost));
        idle_ = false;
    }
    wake_.post();
}

void HeadlessBackend::setMonitors(std::vector<Monitor> monitors) {
    {
        std::lock_guard lock(mutex_);
        // Stored before the event is queued, so a loop that hears DisplayChanged reads the new
        // set.
        monitors_ = std::move(monitors);
    }
    inject(Event{.kind = EventKind::DisplayChanged});
}

void HeadlessBackend::advanceClock(Millis ms) {
    {
        std::lock_guard lock(mutex_);
        clock_.advance(ms);
        // Cleared even if no timer falls due, so a waitIdle() that follows waits until the loop
        // has looked at the new time.
        idle_ = false;
    }
    wake_.post();
}

void HeadlessBackend::waitIdle() {
    std::unique_lock lock(mutex_);
    // idle_ alone is set again on each pass with nothing ready, so it tells that the loop came
    // round after the last change. finished_ is tested first because an ended program never goes
    // idle again.
    idleChanged_.wait(lock, [&] { return finished_ || (idle_ && queue_.empty()); });
}

void HeadlessBackend::programFinished() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    idleChanged_.notify_all();
}

bool HeadlessBackend::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

// --- Looking at the screen -----------------------------------------------------------

std::vector<const HeadlessBackend::Surface*> HeadlessBackend::bottomToTop() const {
    // Higher keys lie higher on the screen: the topmost band, then surfaces restack() has not
    // placed yet (newest highest), then the restacked ones in their order.
    auto key = [&](SurfaceId id, const Surface& s) {
        // The caller must hold mutex_ while it uses the result: the returned pointers lead into
        // surfaces_.
        auto at = std::find(stacking_.begin(), stacking_.end(), id);
        // With stacking_ {7, 3}, surface 7 ranks 0 and surface 3 ranks -1. An unlisted surface
        // created first ranks 2147483647 + 1, above both; `created` is a long long, so the sum
        // does not overflow an int.
        long long rank = at == stacking_.end() ? std::numeric_limits<int>::max() + s.created
                                               : -static_cast<long long>(at - stacking_.begin());
        // Tuples compare the flag first and false < true, so rank decides only within a band.
        return std::tuple{s.topmost, rank};
    };
    std::vector<std::pair<std::tuple<bool, long long>, const Surface*>> order;
    for (const auto& [id, s] : surfaces_) order.emplace_back(key(id, s), &s);
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const Surface*> out;
    for (const auto& entry : order) out.push_back(entry.second);
    return out;
}

Bitmap HeadlessBackend::composeLocked() const {
    int width = 0, height = 0;
    for (const Monitor& m : monitors_) {
        width = std::max(width, m.rect.right);
        height = std::max(height, m.rect.bottom);
    }
    // Parts of the bounding area that no monitor covers stay black; only the monitors get the
    // desktop colour.
    Bitmap screen(width, height, rgb(0, 0, 0));
    for (const Monitor& m : monitors_) fillPixels(screen, m.rect, kDesktop);
    for (const Surface* s : bottomToTop()) {
        long long x = s->request.frame.left, y = s->request.frame.top;
        bool onScreen = x < width && y < height && x + s->image.width() > 0 &&
                        y + s->image.height() > 0;  // in 64 bits: frames may lie anywhere
        if (!s->visible || !onScreen) continue;
        // Drawn at the size of the image, not of the frame, so after a move that also resizes, the
        // old picture shows until the next present().
        copyPixels(screen, {s->request.frame.left, s->request.frame.top}, s->image,
                   s->image.bounds());
    }
    return screen;
}

Bitmap HeadlessBackend::compose() const {
    std::lock_guard lock(mutex_);
    return composeLocked();
}

std::optional<Bitmap> HeadlessBackend::surfaceImage(SurfaceId id) const {
    std::lock_guard lock(mutex_);
    auto it = surfaces_.find(id);
    if (it == surfaces_.end()) return std::nullopt;
    return it->second.image;
}

std::vector<SurfaceInfo> HeadlessBackend::surfaces() const {
    std::lock_guard lock(mutex_);
    std::vector<SurfaceInfo> out;
    std::vector<const Surface*> order = bottomToTop();
    // bottomToTop() is in painting order; walking it backwards gives the promised top-to-bottom
    // list.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const Surface& s = **it;
        out.push_back({s.id, s.request.title, s.request.className, s.request.frame, s.visible,
                       s.topmost, s.request.tool, s.request.noActivate, s.bar,
                       s.roleWhenFirstShown.value_or(SurfaceRole::Window)});
    }
    return out;
}

PresentStats HeadlessBackend::presented() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

void HeadlessBackend::resetPresented() {
    std::lock_guard lock(mutex_);
    // Reset field by field, since assigning a fresh PresentStats would throw away the room
    // reserved in the constructor.
    stats_.count = 0;
    stats_.area = 0;
    stats_.rects.clear();  // keeps its room
}

PointerState HeadlessBackend::pointer() const {
    std::lock_guard lock(mutex_);
    return pointer_;
}

}  // namespace win16
