// Other programs on the display (OtherPrograms): their top-level windows found by class and
// title, shown, raised and activated, read and moved (x11_foreign_geometry.h), and the start
// states of the programs the platform launches (x11_start.h).
//
// A program's top-level window ("client") is a child of the root while it is withdrawn or no
// window manager runs; once managed it sits inside the window manager's frame, a few levels
// down, marked by the WM_STATE property the window manager puts on it. The search walks the
// root's children from the top of the stack down and takes, for each, the window itself when it
// names a class, or else the first window with WM_STATE beneath it.
//
// Showing goes through the window manager where one runs: an unmapped or iconic client is
// mapped (which de-iconifies it), then raised and activated by a _NET_ACTIVE_WINDOW request,
// and a raise request for managers that do not speak it. Hiding withdraws the client.
//
// The platform's own windows are never taken for another program's: the backend says which
// are its own.
#pragma once

#include <functional>
#include <optional>

#include "backend.h"
#include "other_programs.h"
#include "x11_copy_announcement.h"
#include "x11_foreign_geometry.h"
#include "x11_start.h"
#include "x11_task_list.h"
#include "x11_xlib.h"

namespace win16::x11 {

class Connection;

class ForeignClients final : public OtherPrograms {
  public:
    // `own` tells the backend's own windows; `handleWaitingEvents` handles the X events that
    // wait, so the backend keeps up while a launched program's first window is awaited;
    // `userTime` is the backend's server time of the user's latest press or key: a request to
    // activate another program's window carries it, so that a window manager that keeps new
    // windows from stealing the focus sees the user asked for it.
    ForeignClients(Connection& connection, const Clock& clock, std::function<bool(Window)> own,
                   std::function<void()> handleWaitingEvents, const Time& userTime);

    // --- OtherPrograms ------------------------------------------------------------------
    void applyStartState(pid_t pid, int showCmd) override;
    bool waitForFirstWindow(pid_t pid, Millis deadline,
                            const std::function<bool()>& giveUp) override;
    std::string beginStartup(const StartupInfo& info) override;
    void endStartup(const std::string& id) override;
    std::optional<ForeignWindow> activeWindow() override;
    std::optional<ForeignWindow> findWindow(const char* className, const char* title) override;
    std::string announceCopy(const std::string& key) override;
    bool copyAnnounced(const std::string& key) override {
        return x11::copyAnnounced(connection_, key);
    }
    std::optional<std::vector<CopyWindow>> copyWindows(const std::string& key,
                                                       const std::string& note) override {
        return x11::copyWindows(connection_, key, note);
    }
    bool showWindow(ForeignWindow window, int showCmd) override;
    bool exists(ForeignWindow window) override { return windowRect(window).has_value(); }
    std::optional<ForeignWindow> parentOf(ForeignWindow window) override;
    std::optional<Rect> windowRect(ForeignWindow window) override;
    bool moveWindow(ForeignWindow window, const Rect& frame, bool raise) override;
    std::optional<ForeignWindow> windowAt(Point screen) override;
    std::vector<ForeignWindow> topLevelWindows() override;
    std::optional<ForeignWindowInfo> describe(ForeignWindow window) override {
        return tasks_.describe(static_cast<Window>(window.id));
    }
    void watchWindows() override { tasks_.watch(); }

    // Other programs' desktop bars (Backend::otherDesktopBars).
    std::vector<DesktopBar> desktopBars() { return tasks_.bars(); }

    // --- What the backend sees happen ---------------------------------------------------
    // The backend's own top-level windows, whenever they change.
    void onOwnWindows(std::vector<Window> windows);
    // A request to convert a selection; false when it is none of ours.
    bool onSelectionRequest(const XSelectionRequestEvent& request) {
        return copy_.onSelectionRequest(request);
    }
    // The platform takes a press on one of the backend's own windows.
    void onPressOnOwn();
    // A window of the root (a client, or a frame around one) was mapped.
    void onRootChildMapped(Window window) { starts_.onRootChildMapped(window); }
    // A property changed on the root or on a window not of the backend's own.
    void onProperty(const XPropertyEvent& event, std::vector<Event>& out) {
        tasks_.onProperty(event, out);
    }

  private:
    // The topmost client whose WM_CLASS names `className` (any case) and whose title is
    // `title` (UTF-8, exactly); a null name matches any. Windows for which `own` holds are
    // skipped.
    std::optional<Window> find(const char* className, const char* title,
                               const std::function<bool(Window)>& own) const;
    // Hides (withdraws) or shows the client; returns whether it was viewable before.
    bool show(Window client, bool visible) const;
    Window desktopActiveWindow() const;
    bool hasState(Window window) const;
    bool matchesTitle(Window window, const char* title) const;
    void activate(Window client) const;
    bool takesFocus(Window client) const;
    bool windowManagerRuns() const;
    bool exists(Window window) const;

    // The window that the launches' startup messages come from, made when first needed.
    Window startupWindow();

    Connection& connection_;
    Window startupWindow_ = None;
    unsigned startups_ = 0;  // launches announced, for their ids
    const Clock& clock_;
    std::function<bool(Window)> own_;
    std::function<void()> handleWaitingEvents_;
    const Time& userTime_;  // the backend's
    ForeignGeometry geometry_;
    StartStates starts_;
    TaskList tasks_;
    CopyAnnouncement copy_;
    std::vector<Window> ownWindows_;
    Window activeAtPress_ = None;  // the desktop's active window at the last press on ours
    // A launched window that takes no focus, shown in front of the desktop's active window
    // of the time: for the program it is the active one until the desktop names another
    // window.
    struct Unfocused {
        Window client = None;
        Window activeThen = None;
    } launchedUnfocused_;
    struct Started {
        pid_t pid = 0;
        int showCmd = 0;
    } started_;  // the latest launch's process and show command
};

}  // namespace win16::x11
