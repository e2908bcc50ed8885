// The headless stand-ins for other programs: a list of windows that tests fill (addWindow)
// and that the platform's calls on other programs' windows read and change, as x11_foreign
// does on a real display. The tests' screen has them all beneath the platform's own surfaces.
//
// Threads: the OtherPrograms methods run on the loop thread, the driver methods on any; one
// mutex of its own guards the list.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backend.h"
#include "backend_defaults.h"

namespace win16 {

// A window that the test says another program shows. Foreign windows stack among
// themselves (`layer`, higher is nearer the top).
struct ForeignInfo {
    std::uint64_t id = 0;
    std::string className;
    std::string title;
    bool visible = false;
    int raised = 0;           // times it was shown or moved to the top
    Rect frame;               // outer rectangle, screen pixels
    std::uint64_t owner = 0;  // the window it is a pop-up of, 0 at the top
    long long layer = 0;
    int moves = 0;  // times moveWindow placed it
    bool closesWhenPointedAt = false;
    pid_t pid = 0;
    bool iconic = false;
};

// What a test gives addWindow.
struct ForeignWindowDescription {
    std::string className;
    std::string title;
    Rect frame;
    std::uint64_t owner = 0;
    bool visible = true;
    bool active = false;  // becomes the system's active window
    // Its program closes it the moment windowAt names it, as a press lands on it.
    bool closesWhenPointedAt = false;
    pid_t pid = 0;  // the process that shows it
    bool iconic = false;
};

class HeadlessOtherPrograms final : public OtherProgramsDefaults {
  public:
    // --- OtherPrograms -------------------------------------------------------------------
    // A launched program shows the window of showOnNextStart, if one is set; nothing else of
    // its start state is seen here.
    void applyStartState(pid_t pid, int showCmd) override;
    // True once the process showed its window: at its start (showOnNextStart) or later
    // (showForLastStart). It never waits.
    bool waitForFirstWindow(pid_t pid, Millis deadline,
                            const std::function<bool()>& ended) override;
    std::optional<ForeignWindow> activeWindow() override;
    std::optional<ForeignWindow> findWindow(const char* className, const char* title) override;
    bool showWindow(ForeignWindow window, int showCmd) override;
    bool exists(ForeignWindow window) override { return windowRect(window).has_value(); }
    std::optional<ForeignWindow> parentOf(ForeignWindow window) override;
    std::optional<Rect> windowRect(ForeignWindow window) override;
    bool moveWindow(ForeignWindow window, const Rect& frame, bool raise) override;
    std::optional<ForeignWindow> windowAt(Point screen) override;
    std::vector<ForeignWindow> topLevelWindows() override;  // owned pop-ups left out
    std::optional<ForeignWindowInfo> describe(ForeignWindow window) override;
    void watchWindows() override;

    // The backend's own: how what happens to the windows reaches the loop, once watched.
    void onChange(std::function<void(Event)> tell) { tell_ = std::move(tell); }

    // --- Driver side (any thread) -------------------------------------------------------
    // Another program's window, for FindWindow to find; its id.
    std::uint64_t addWindow(std::string className, std::string title, bool visible);
    // One on top of the others, with a rectangle, an owner, maybe active; its id.
    std::uint64_t addWindow(ForeignWindowDescription request);
    std::optional<ForeignInfo> window(std::uint64_t id) const;
    // The foreign window the system calls active; 0: none (the platform's own, if any).
    void setActiveWindow(std::uint64_t id);
    // The other program closed it.
    void removeWindow(std::uint64_t id);
    // The user minimized it (true) or restored it.
    void setIconic(std::uint64_t id, bool iconic);
    // Whether the platform asked to hear of the windows (watchWindows).
    bool watched() const;
    // The next program started shows `window` at once, the stand-in for its first window,
    // which becomes the active one when its show command activates (startActivates, as on
    // X11); its id.
    std::uint64_t showOnNextStart(ForeignWindowDescription window);
    // The program started last shows `window` now, its first; its id.
    std::uint64_t showForLastStart(ForeignWindowDescription window);

  private:
    // Under the mutex.
    void add(std::uint64_t id, ForeignWindowDescription request);
    void forget(std::uint64_t id);
    // Tells the loop, outside the mutex.
    void tell(std::uint64_t id, ForeignChange change);

    mutable std::mutex mutex_;
    std::vector<ForeignInfo> windows_;
    std::uint64_t next_ = 0x100000;
    std::uint64_t active_ = 0;
    long long layers_ = 0;
    std::optional<ForeignWindowDescription> nextStart_;
    std::uint64_t nextStartId_ = 0;
    bool watched_ = false;
    std::function<void(Event)> tell_;  // set before the loop starts
    pid_t lastStart_ = 0;
    std::vector<pid_t> shown_;  // the started processes that showed a window
};

}  // namespace win16
