// The headless backend: a virtual screen in memory, injected input, a virtual clock.
//
// Surfaces keep their own copy of every rectangle presented to them, so a surface's image is
// exactly what reached the "display", and the backend counts what was presented (the cost
// of a drag step is the area it sends). compose() lays the visible surfaces over a teal
// desktop in stacking order: the topmost band above the rest, each band in the order of the
// latest restack(), surfaces missing from it above those present, newest first.
//
// Two modes:
// - Standalone (the real binary with WIN16_BACKEND=headless): waitEvent blocks until the
//   deadline, an injected event or a signal; the clock follows real time. With
//   Settings::screenshotPath set, the composed screen is written there as a PNG each time the
//   loop goes idle after something new was presented.
// - Driven (attachDriver(), used by HeadlessRun in src/testing/headless_run.h): the clock
//   stands still until advanceClock(), and waitEvent tells waitIdle() when the loop has
//   nothing left to do.
//
// The signal contract with the platform's signal handling: `signalFd` passed to waitEvent is
// the read end of a self-pipe that is readable while a termination is pending. The backend
// never reads it; it returns a Terminate event whenever it finds it readable, ahead of any
// queued input, so the owner must drain it when it handles that event. A negative fd is
// ignored.
//
// Threads: the Backend methods run on the loop thread; the driver methods below may be
// called from any thread. One mutex guards all state but the other programs' windows
// (headless_foreign.h), which keep their own.
#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backend.h"
#include "backend_defaults.h"
#include "headless_foreign.h"
#include "ring_queue.h"
#include "self_pipe.h"
#include "virtual_clock.h"

namespace win16 {

// What the platform's settings tell the headless backend.
struct HeadlessOptions {
    std::vector<Monitor> monitors;  // WIN16_SCREEN: at least one
    std::string displayName;        // names the display, so two copies on it find each other
    std::string screenshotPath;     // WIN16_SCREENSHOT: a PNG of the screen when idle, or none
};

// Since the last resetPresented(). A long run keeps counting but lists only the first
// kListed rectangles, so presenting never allocates and memory stays bounded.
struct PresentStats {
    static constexpr std::size_t kListed = 1024;
    int count = 0;                                  // present() calls with something to show
    long long area = 0;                             // pixels sent, summed over all calls
    std::vector<std::pair<SurfaceId, Rect>> rects;  // each call's rectangle, surface pixels
};

struct SurfaceInfo {
    SurfaceId id = 0;
    std::string title;
    std::string className;
    Rect frame;  // screen pixels
    bool visible = false;
    bool topmost = false;
    bool tool = false;
    bool noActivate = false;
    std::optional<DesktopBar> bar;  // a desktop bar's edge, thickness and reservation
    SurfaceRole roleWhenFirstShown = SurfaceRole::Window;
};

// A strip of the screen that a desktop bar keeps free (setDesktopBar). It outlives its surface
// until released, so a test sees a program that ends without giving it back.
struct Reservation {
    SurfaceId id = 0;
    ScreenEdge edge = ScreenEdge::Left;
    Rect strip;
    friend bool operator==(const Reservation&, const Reservation&) = default;
};

struct PointerState {
    SurfaceId grab = 0;  // the surface holding the pointer grab, 0 for none
    bool cursorVisible = true;
    bool customCursor = false;        // false: the standard arrow
    std::optional<IconImage> cursor;  // the custom cursor's picture
    int beeps = 0;
    std::optional<bool> lastDropTaken;  // the platform's answer to the last drop
};

class HeadlessBackend final : public BackendDefaults {
  public:
    static constexpr Pixel kDesktop = rgb(0, 128, 128);

    // Nothing with a reason in `error` when the wake pipe cannot be made.
    static std::unique_ptr<HeadlessBackend> create(const HeadlessOptions& options,
                                                   std::string& error);
    HeadlessBackend(const HeadlessOptions& options, SelfPipe wake);  // through create()
    ~HeadlessBackend() override;

    // --- Backend ------------------------------------------------------------------------
    std::string name() const override { return "headless"; }
    std::string displayId() const override;
    Size screenSize() const override;  // from (0, 0) to the monitors' far corner
    std::vector<Monitor> monitors() const override;
    Clock& clock() override { return clock_; }
    void createSurface(SurfaceId id, const SurfaceDescription& request) override;
    void destroySurface(SurfaceId id) override;
    void showSurface(SurfaceId id, bool visible) override;
    void moveSurface(SurfaceId id, const Rect& frame) override;
    void setTopmost(SurfaceId id, bool topmost) override;
    void setDesktopBar(SurfaceId id, const std::optional<DesktopBar>& bar) override;
    std::vector<DesktopBar> otherDesktopBars() override;
    // Every capability unless a test takes some away (setCapabilities).
    Capabilities capabilities() const override;
    void restack(const std::vector<SurfaceId>& topToBottom) override;
    void present(SurfaceId id, const Bitmap& framebuffer, const Rect& dirty) override;
    void grabPointer(SurfaceId id) override;
    void ungrabPointer() override;
    bool grabHotKey(unsigned modifiers, unsigned key) override;
    void releaseHotKey(unsigned modifiers, unsigned key) override;
    void setCursor(const IconImage* cursor) override;
    void setCursorVisible(bool visible) override;
    void beep() override;
    void answerDrop(bool taken) override;
    std::optional<Event> waitEvent(std::optional<Millis> deadline, int signalFd) override;
    // Other programs' windows, which tests also add, change and look at.
    HeadlessOtherPrograms& otherPrograms() override { return others_; }

    // --- Driver side (any thread) -------------------------------------------------------
    // Freezes the clock and enables the idle handshake; call before the loop starts.
    void attachDriver();
    // Queues an event for the loop (its time is the clock's reading) and wakes it.
    void inject(Event event);
    // Another program grabs the pointer: a grab of ours ends, and the loop hears it lost.
    void takePointerGrab();
    // A display that lets the platform do less (a desktop that hides other programs'
    // windows, one without global hot keys).
    void setCapabilities(Capabilities capabilities);
    // Other programs' panels reserve these strips now (DesktopBarsChanged).
    void setOtherDesktopBars(std::vector<DesktopBar> bars);
    // Another program holds a hot-key combination: grabHotKey refuses it from now on.
    void holdHotKeyElsewhere(unsigned modifiers, unsigned key);
    // The user presses a combination (`repeat`: held down): a HotKey event for the loop
    // when the program took it; whether it had.
    bool pressHotKey(unsigned modifiers, unsigned key, bool repeat = false);
    // The combinations the program holds, as (modifiers, key).
    std::set<std::pair<unsigned, unsigned>> hotKeys() const;
    // Moves the clock on by `ms` and wakes the loop; timers that fall due then fire.
    void advanceClock(Millis ms);
    // Another set of monitors (a monitor plugged in or out, a resolution change): the loop
    // hears DisplayChanged once.
    void setMonitors(std::vector<Monitor> monitors);
    // Blocks until the loop waits in waitEvent with nothing queued, or the program ended.
    void waitIdle();
    // Marks the program as ended, releasing every waitIdle().
    void programFinished();
    bool finished() const;

    Bitmap compose() const;
    std::optional<Bitmap> surfaceImage(SurfaceId id) const;
    std::vector<SurfaceInfo> surfaces() const;  // top to bottom
    std::vector<Reservation> reservations() const;
    PresentStats presented() const;
    void resetPresented();
    PointerState pointer() const;

  private:
    struct Surface {
        SurfaceId id = 0;
        SurfaceDescription request;
        bool visible = false;
        bool topmost = false;
        Bitmap image;
        long long created = 0;
        std::optional<DesktopBar> bar;
        std::optional<SurfaceRole> roleWhenFirstShown;
    };

    std::vector<const Surface*> bottomToTop() const;
    Bitmap composeLocked() const;
    std::optional<Event> takeReady(std::optional<Millis> deadline, int signalFd);
    void screenshotIfNew();
    void blockUntilWoken(std::optional<Millis> deadline, int signalFd);

    std::vector<Monitor> monitors_;  // under the mutex
    const std::string displayName_;
    const std::string screenshotPath_;
    SelfPipe wake_;  // wakes the waiting loop from the driver's thread
    VirtualClock clock_;
    HeadlessOtherPrograms others_;

    mutable std::mutex mutex_;
    std::condition_variable idleChanged_;
    std::map<SurfaceId, Surface> surfaces_;
    std::map<SurfaceId, Reservation> reservations_;
    std::vector<SurfaceId> stacking_;  // top to bottom, from restack()
    long long created_ = 0;
    RingQueue<Event> queue_;
    PresentStats stats_;
    PointerState pointer_;
    std::set<std::pair<unsigned, unsigned>> hotKeys_;
    std::set<std::pair<unsigned, unsigned>> hotKeysElsewhere_;
    std::vector<DesktopBar> otherBars_;
    Capabilities capabilities_{
        .otherWindows = true, .placeOtherWindows = true, .globalHotKeys = true};
    bool presentedSinceShot_ = false;
    bool idle_ = false;
    bool finished_ = false;
};

}  // namespace win16
