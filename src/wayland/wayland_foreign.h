// Other programs' toplevels, where the compositor lists them (zwlr_foreign_toplevel_manager_v1):
// FindWindow by app_id (the window class) and title, the active window, ShowWindow as the
// compositor can do it (activate, minimize, maximize), the list a task list shows with each
// toplevel's title, app_id and minimized state, and its changes as OtherWindow events once
// the platform asks (watchWindows), from the compositor's own events. Wayland tells no client
// where another program's window lies, nor lets it move one: those calls keep the defaults,
// which fail, as the backend's capabilities say. The platform's own toplevels (app_id
// "pellamor") are not among them.
//
// Wayland names no toplevel's process. A toplevel is taken for a program the platform launched
// (its pid in describe, so GWW_HINSTANCE gives that launch's instance) when it first shows
// after the launch and its app_id is one the launch may carry: the desktop entry's
// StartupWMClass or the program's file name, any case; else, while a launch still awaits its
// first window, the first toplevel that shows is that launch's. That first toplevel gets the
// launch's start state (minimized or maximized). Any other toplevel's process is unknown (pid 0).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend_defaults.h"
#include "wayland_display.h"

namespace win16::wayland {

class ForeignToplevels : public OtherProgramsDefaults {
  public:
    // `tell` queues an event for the platform; `waitEvents` reads and dispatches what the
    // compositor sends until the clock reaches its argument or something came, false when the
    // connection is lost.
    ForeignToplevels(Display& display, const Clock& clock, std::function<void(Event)> tell,
                     std::function<bool(Millis)> waitEvents);
    ~ForeignToplevels() override;
    ForeignToplevels(const ForeignToplevels&) = delete;
    ForeignToplevels& operator=(const ForeignToplevels&) = delete;

    bool offered() const { return manager_ != nullptr; }

    std::string beginStartup(const StartupInfo& info) override;
    void applyStartState(pid_t pid, int showCmd) override;
    // True once a toplevel was taken for the launch of process `pid`.
    bool waitForFirstWindow(pid_t pid, Millis deadline,
                            const std::function<bool()>& giveUp) override;
    std::optional<ForeignWindow> activeWindow() override;
    std::optional<ForeignWindow> findWindow(const char* className, const char* title) override;
    bool showWindow(ForeignWindow window, int showCmd) override;
    bool exists(ForeignWindow window) override { return find(window) != nullptr; }
    // The most recently active first, then the newest.
    std::vector<ForeignWindow> topLevelWindows() override;
    std::optional<ForeignWindowInfo> describe(ForeignWindow window) override;
    void watchWindows() override { watching_ = true; }

    struct Shown {
        std::string title, appId;
        bool activated = false, minimized = false, maximized = false;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    struct Toplevel {
        zwlr_foreign_toplevel_handle_v1* handle = nullptr;
        std::uint64_t id = 0;
        Shown pending;                  // as the events since the last done tell it
        Shown shown;                    // as of the last done
        bool announced = false;         // its first done came
        pid_t pid = 0;                  // the launch it was taken for; 0: unknown
        std::uint64_t activeSince = 0;  // when it last became active, 0 never
    };
    // Listener entry points.
    void onToplevel(zwlr_foreign_toplevel_handle_v1* handle);
    void onDone(Toplevel& t);
    void onClosed(Toplevel& t);

  private:
    struct Launch {
        pid_t pid = 0;
        int showCmd = 0;
        std::vector<std::string> appIds;  // what its windows may carry
        Millis startedAt = 0;
        bool shown = false;  // a toplevel was taken for it
    };
    Toplevel* find(ForeignWindow window);
    Launch* launchOf(pid_t pid);
    Launch* ownerOf(const Toplevel& t);
    void applyStart(const Toplevel& t, int showCmd);
    void tell(const Toplevel& t, ForeignChange change);
    void sync();

    Display& display_;
    const Clock& clock_;
    std::function<void(Event)> tell_;
    std::function<bool(Millis)> waitEvents_;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    std::vector<std::unique_ptr<Toplevel>> toplevels_;
    std::uint64_t nextId_ = 1;
    std::uint64_t activations_ = 0;
    bool watching_ = false;
    std::vector<std::string> nextAppIds_;  // of the launch beginStartup announced
    std::deque<Launch> launches_;          // the latest last
};

}  // namespace win16::wayland
