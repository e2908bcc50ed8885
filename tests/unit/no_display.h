// Just enough of a display for a platform whose tests open no window.
#pragma once

#include "backend/backend.h"

namespace win16::testing {

// One object serves as display and clock: clock() returns the object itself, and its time stands
// still at 0, so no deadline later than that is ever reached. Drawing and window calls are
// accepted and do nothing.
class NoDisplay : public Backend, public Clock {
  public:
    std::string name() const override { return "none"; }
    std::string displayId() const override { return "none"; }
    Size screenSize() const override { return {640, 480}; }
    Clock& clock() override { return *this; }
    Millis now() const override { return 0; }
    void createSurface(SurfaceId, const SurfaceSpec&) override {}
    void destroySurface(SurfaceId) override {}
    void showSurface(SurfaceId, bool) override {}
    void moveSurface(SurfaceId, const Rect&) override {}
    void setTopmost(SurfaceId, bool) override {}
    void restack(const std::vector<SurfaceId>&) override {}
    void present(SurfaceId, const Bitmap&, const Rect&) override {}
    void grabPointer(SurfaceId) override {}
    void ungrabPointer() override {}
    void setCursor(const IconImage*) override {}
    void setCursorVisible(bool) override {}
    void beep() override {}
    // Returns at once with no event, whatever time limit is given, so a loop that relies on this
    // call to sleep would spin.
    std::optional<Event> waitEvent(std::optional<Millis>, int) override { return std::nullopt; }
};

}  // namespace win16::testing
