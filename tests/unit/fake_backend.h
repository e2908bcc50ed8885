// A backend for platform tests until the headless backend can drive them: scripted events,
// a virtual clock that jumps to the deadline when the loop waits, and a record of what the
// platform asked of the display.
#pragma once

#include <poll.h>

#include <deque>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "backend/backend.h"

namespace win16::test {

// Time stands still unless a test or FakeBackend::waitEvent moves it, so timer tests need no real
// waiting.
class VirtualClock : public Clock {
  public:
    Millis now() const override { return now_; }
    void advance(Millis by) { now_ += by; }
    void set(Millis t) { now_ = t; }

  private:
    Millis now_ = 1000;
};

// Display calls only store their arguments in the public members below, where tests read them;
// nothing is drawn.
class FakeBackend : public Backend {
  public:
    std::string name() const override { return "fake"; }
    std::string displayId() const override { return "fake:0"; }
    Size screenSize() const override { return {640, 480}; }
    Clock& clock() override { return clock_; }

    void createSurface(SurfaceId id, const SurfaceSpec& spec) override { surfaces[id] = spec; }
    // Forgets the surface's spec only; its entries in shown, topmost and presents stay.
    void destroySurface(SurfaceId id) override { surfaces.erase(id); }
    void showSurface(SurfaceId id, bool visible) override { shown[id] = visible; }
    // An id that was not created gets a default entry here, through the map's operator[].
    void moveSurface(SurfaceId id, const Rect& frame) override { surfaces[id].frame = frame; }
    void setTopmost(SurfaceId id, bool on) override { topmost[id] = on; }
    void restack(const std::vector<SurfaceId>& order) override { stacking = order; }
    // Keeps the surface and the dirty rectangle, not the pixels.
    void present(SurfaceId id, const Bitmap&, const Rect& dirty) override {
        presents.emplace_back(id, dirty);
    }
    void grabPointer(SurfaceId id) override { grabbed = id; }
    void ungrabPointer() override { grabbed = 0; }
    void setCursor(const IconImage*) override { ++cursorChanges; }
    void setCursorVisible(bool visible) override { cursorVisible = visible; }
    void beep() override { ++beeps; }

    // The order matters: a ready signal descriptor wins over queued events, and queued events are
    // handed out before time moves.
    std::optional<Event> waitEvent(std::optional<Millis> deadline, int signalFd) override {
        if (signalFd >= 0) {
            pollfd p{signalFd, POLLIN, 0};
            // A timeout of 0 only looks and does not block. The descriptor is not read here, so it
            // stays ready for the next call.
            if (poll(&p, 1, 0) == 1) return Event{EventKind::Terminate};
        }
        if (!events.empty()) {
            Event ev = std::move(events.front());
            events.pop_front();
            return ev;
        }
        if (deadline) {
            // Jumps forward only: at 1000 a deadline of 1500 sets the clock to 1500, while one of
            // 900 leaves it at 1000.
            if (*deadline > clock_.now()) clock_.set(*deadline);
            return std::nullopt;
        }
        // With no event and no deadline nothing could wake the loop, so the test fails instead of
        // hanging.
        throw std::runtime_error("the message loop would wait forever");
    }

    // Queues the event behind earlier ones; waitEvent delivers them in that order.
    void pointer(EventKind kind, int x, int y, int button = 0) {
        Event ev;
        ev.kind = kind;
        ev.point = {x, y};
        ev.button = button;
        events.push_back(ev);
    }

    VirtualClock clock_;
    std::deque<Event> events;
    std::map<SurfaceId, SurfaceSpec> surfaces;
    std::map<SurfaceId, bool> shown;
    std::map<SurfaceId, bool> topmost;
    std::vector<SurfaceId> stacking;
    std::vector<std::pair<SurfaceId, Rect>> presents;
    SurfaceId grabbed = 0;
    int cursorChanges = 0;
    bool cursorVisible = true;
    int beeps = 0;
};

}  // namespace win16::test
