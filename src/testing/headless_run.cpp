/*
 * Runs a program function on a second thread against a headless backend and feeds it input from
 * the calling thread. An input method builds one or more events, hands them to the backend and
 * blocks until the loop is idle, so its effects can be read as soon as it returns. The last
 * pointer position sent is remembered, and from it a press or release decides whether a move must
 * come first. The loop thread leaves behind a status or an exception, which join() reads once the
 * thread has ended.
 */
#include "headless_run.h"

#include <stdexcept>
#include <utility>

namespace win16 {

HeadlessRun::HeadlessRun(Settings settings, Program program) {
    std::string error;
    // Must come before the settings are moved into the Platform below, since the options are read
    // from them.
    std::unique_ptr<HeadlessBackend> backend =
        HeadlessBackend::create(headlessOptions(settings), error);
    if (!backend) throw std::runtime_error(error);
    backend->attachDriver();
    // The raw pointer is taken before ownership passes to the Platform, and stays valid as long as
    // platform_ does.
    backend_ = backend.get();
    platform_ = std::make_unique<Platform>(std::move(settings), std::move(backend));
    // Started last, because the thread uses platform_ and backend_ as soon as it runs.
    loop_ = std::thread([this, program = std::move(program)] {
        try {
            status_ = program(*platform_);
        } catch (...) {
            // An exception leaving a thread's function would end the whole process, so it is kept
            // for join() to rethrow.
            failure_ = std::current_exception();
        }
        // Reached after a normal return and after an exception, with status_ or failure_ already
        // stored.
        backend_->programFinished();
    });
}

HeadlessRun::~HeadlessRun() {
    // Not joinable means join() has already run. Destroying a joinable std::thread would end the
    // process.
    if (!loop_.joinable()) return;
    if (!finished()) terminate();
    loop_.join();
}

void HeadlessRun::waitIdle() {
    backend_->waitIdle();
}

bool HeadlessRun::finished() const {
    return backend_->finished();
}

int HeadlessRun::join() {
    if (loop_.joinable()) loop_.join();
    // The exchange clears failure_, so a second join() does not throw again but returns status_,
    // still 0 if the program threw.
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    return status_;
}

// --- Input -------------------------------------------------------------------------------

Event HeadlessRun::pointerEvent(EventKind kind, int x, int y, int button) {
    Event e;
    e.kind = kind;
    e.point = {x, y};
    e.button = button;
    return e;
}

void HeadlessRun::moveIfElsewhere(std::vector<Event>& events, int x, int y) {
    // pointer_ starts at (-1, -1), so a first press at (0, 0) still gets its move.
    if (pointer_ == Point{x, y}) return;
    events.push_back(pointerEvent(EventKind::PointerMove, x, y));
    pointer_ = {x, y};
}

void HeadlessRun::injectAndWait(std::vector<Event> events) {
    for (Event& e : events) backend_->inject(std::move(e));
    waitIdle();
}

void HeadlessRun::inject(Event event) {
    // Keeps pointer_ in step, so that a press at the same point adds no second move.
    if (event.kind == EventKind::PointerMove) pointer_ = event.point;
    backend_->inject(std::move(event));
}

// A drag is a long run of moves; each goes straight to the backend, with no list to build.
void HeadlessRun::move(int x, int y) {
    pointer_ = {x, y};
    backend_->inject(pointerEvent(EventKind::PointerMove, x, y));
    waitIdle();
}

void HeadlessRun::setMonitors(std::vector<Monitor> monitors) {
    backend_->setMonitors(std::move(monitors));
    waitIdle();
}

void HeadlessRun::press(int x, int y, int button) {
    std::vector<Event> events;
    moveIfElsewhere(events, x, y);
    events.push_back(pointerEvent(EventKind::ButtonDown, x, y, button));
    injectAndWait(std::move(events));
}

void HeadlessRun::release(int x, int y, int button) {
    std::vector<Event> events;
    moveIfElsewhere(events, x, y);
    events.push_back(pointerEvent(EventKind::ButtonUp, x, y, button));
    injectAndWait(std::move(events));
}

void HeadlessRun::click(int x, int y, int button, unsigned modifiers) {
    std::vector<Event> events;
    moveIfElsewhere(events, x, y);
    events.push_back(pointerEvent(EventKind::ButtonDown, x, y, button));
    events.push_back(pointerEvent(EventKind::ButtonUp, x, y, button));
    // The modifiers go on the leading move too, if there is one.
    for (Event& e : events) e.modifiers = modifiers;
    injectAndWait(std::move(events));
}

void HeadlessRun::doubleClick(int x, int y, unsigned modifiers) {
    // With the pointer elsewhere, the program gets move, down, up, down, up: the second click
    // finds pointer_ already there.
    click(x, y, 1, modifiers);
    click(x, y, 1, modifiers);
}

void HeadlessRun::key(unsigned virtualKey, std::string text) {
    Event down;
    down.kind = EventKind::KeyDown;
    down.key = virtualKey;
    down.text = std::move(text);
    Event up;
    up.kind = EventKind::KeyUp;
    up.key = virtualKey;
    injectAndWait({std::move(down), std::move(up)});
}

void HeadlessRun::close(SurfaceId surface) {
    Event e;
    e.kind = EventKind::CloseRequest;
    e.surface = surface;
    injectAndWait({std::move(e)});
}

void HeadlessRun::terminate() {
    Event e;
    e.kind = EventKind::Terminate;
    injectAndWait({std::move(e)});
}

void HeadlessRun::drop(int x, int y, std::vector<std::string> unixPaths) {
    // pointer_ stays as it was, so a press at the drop point may still send a move first.
    Event e;
    e.kind = EventKind::Drop;
    e.point = {x, y};
    e.paths = std::move(unixPaths);
    injectAndWait({std::move(e)});
}

void HeadlessRun::advanceClock(Millis ms) {
    backend_->advanceClock(ms);
    waitIdle();
}

bool HeadlessRun::pressHotKey(unsigned modifiers, unsigned key, bool repeat) {
    const bool taken = backend_->pressHotKey(modifiers, key, repeat);
    waitIdle();
    return taken;
}

Millis HeadlessRun::now() const {
    return backend_->clock().now();
}

// --- What the display shows --------------------------------------------------------------

Bitmap HeadlessRun::screen() const {
    return backend_->compose();
}

std::optional<Bitmap> HeadlessRun::surfaceImage(SurfaceId surface) const {
    return backend_->surfaceImage(surface);
}

std::vector<SurfaceInfo> HeadlessRun::surfaces() const {
    return backend_->surfaces();
}

std::optional<SurfaceId> HeadlessRun::findSurface(std::string_view title) const {
    for (const SurfaceInfo& s : surfaces()) {
        // The title must match exactly; of several equal ones, the first listed wins.
        if (s.title == title) return s.id;
    }
    return std::nullopt;
}

PresentStats HeadlessRun::presented() const {
    return backend_->presented();
}

void HeadlessRun::resetPresented() {
    backend_->resetPresented();
}

PointerState HeadlessRun::pointer() const {
    return backend_->pointer();
}

}  // namespace win16
