// Other programs on the display, as far as the platform deals with them: their top-level
// windows (found, shown, read and moved for FindWindow, ShowWindow, GetWindowRect and the
// like) and the start state of the programs it launches. A display's backend offers it
// beside the display itself (Backend::otherPrograms); a backend that sees no other programs
// takes the defaults of OtherProgramsDefaults (backend_defaults.h). What the display lets the
// platform do with these windows is in Backend::capabilities().
//
// Rectangles and points are in the same pixels as the backend's own: the display's, or the
// program's through ProgramScreen.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "geometry.h"
#include "win16_codes.h"

namespace win16 {

using Millis = std::int64_t;

// A window of another program, as the display names it.
struct ForeignWindow {
    std::uint64_t id = 0;
};

// What the display tells of a foreign window, for a list of the programs that run.
struct ForeignWindowInfo {
    std::string title;      // UTF-8
    std::string className;  // the class the desktop knows its program by (X11: WM_CLASS's)
    pid_t pid = 0;          // the process that shows it; 0 when the display does not say
    bool visible = false;   // shown, or minimized
    bool iconic = false;    // minimized
};

// A top-level window of another copy of this program, as that copy named it.
struct CopyWindow {
    ForeignWindow window;
    std::string className;  // the program's window class
    std::string title;      // UTF-8
};

// What became of a foreign window, as OtherWindow events report it once watchWindows() asked.
enum class ForeignChange {
    Created,    // a new top-level window of another program
    Destroyed,  // it closed
    Changed,    // minimized, restored or retitled
    Activated,  // it became the active window
};

// Whether a program started with the show command `showCmd` is to become the active one once
// its first window shows: not when it starts hidden, minimized, or shown without activation
// (the commands that leave the active window as it is).
inline bool startActivates(int showCmd) {
    for (int passive :
         {SW_HIDE, SW_SHOWMINIMIZED, SW_SHOWNOACTIVATE, SW_MINIMIZE, SW_SHOWMINNOACTIVE, SW_SHOWNA})
        if (showCmd == passive) return false;
    return true;
}

// What the desktop is told of a program about to start.
struct StartupInfo {
    std::string name;     // as the user knows it: a desktop entry's Name, else the file's
    std::string program;  // the file that runs
    std::string wmClass;  // the class its first window will have; empty when not known
};

class OtherPrograms {
  public:
    virtual ~OtherPrograms() = default;

    // Called right after a program was started with ShellExecute's show command (1 normal,
    // 2 minimized, 3 maximized): applied to the first top-level window that process `pid`
    // maps, now or later.
    virtual void applyStartState(pid_t pid, int showCmd) = 0;
    // Waits until process `pid` has mapped its first top-level window (true) and, when its
    // show command activates (startActivates), the desktop has made it active where it can;
    // or until `giveUp()` says so (the process is gone, or the session is ending), or the
    // display's clock reaches `deadline` (false when no window came).
    virtual bool waitForFirstWindow(pid_t pid, Millis deadline,
                                    const std::function<bool()>& giveUp) = 0;
    // The system's active window when it belongs to another program.
    // The desktop's startup notification of a program about to start (on X11
    // _NET_STARTUP_INFO "new:"): the launch's id, which the program gets as DESKTOP_STARTUP_ID;
    // empty where the display has none.
    virtual std::string beginStartup(const StartupInfo& info) = 0;
    // The launch is over ("remove:"): its window came, it ended, failed or took too long.
    virtual void endStartup(const std::string& id) = 0;
    virtual std::optional<ForeignWindow> activeWindow() = 0;
    // Another program's top-level window whose class (any case) and title (exactly) match;
    // a null name matches any. The backend's own surfaces are not among them. FindWindow
    // asks this when none of the platform's windows match.
    virtual std::optional<ForeignWindow> findWindow(const char* className, const char* title) = 0;
    // The program's copy that runs on the display (the one holding the instance lock, or the
    // first where none can be had) makes its top-level windows known under `key` for another
    // copy's FindWindow, from now until it ends, with no search of the display. Returns what
    // names this announcement, for the instance lock to hold; empty where the display has
    // nothing for it.
    virtual std::string announceCopy(const std::string& key) = 0;
    // Whether some copy announced itself under `key`, whoever it is.
    virtual bool copyAnnounced(const std::string& key) = 0;
    // The top-level windows of the copy announced under `key`, when the announcement is the
    // one `note` names (what announceCopy returned there) and still stands; nothing when it is
    // another's, gone, or the display has nothing for it.
    virtual std::optional<std::vector<CopyWindow>> copyWindows(const std::string& key,
                                                               const std::string& note) = 0;
    // ShowWindow on a foreign window: SW_HIDE hides it, any other command shows it (restored
    // when it was minimized), raised and activated. Returns whether it was visible before.
    virtual bool showWindow(ForeignWindow window, int showCmd) = 0;
    // Whether a foreign window still exists (IsWindow).
    virtual bool exists(ForeignWindow window) = 0;
    // A foreign window's parent, or its owner (transient-for) at the top.
    virtual std::optional<ForeignWindow> parentOf(ForeignWindow window) = 0;
    // A foreign window's outer rectangle in screen pixels, the window manager's frame
    // included, as the user sees it; nothing when the window is gone.
    virtual std::optional<Rect> windowRect(ForeignWindow window) = 0;
    // Puts a foreign window's outer rectangle (frame included, as windowRect gives it) at
    // `frame`, so a rectangle read and given back leaves the window where it was; with
    // `raise` it also goes to the top. False when the window is gone.
    virtual bool moveWindow(ForeignWindow window, const Rect& frame, bool raise) = 0;
    // Other programs' top-level windows, the ones a task list shows, from the top of the
    // stack down.
    virtual std::vector<ForeignWindow> topLevelWindows() = 0;
    // Nothing when the window is gone.
    virtual std::optional<ForeignWindowInfo> describe(ForeignWindow window) = 0;
    // From now on top-level windows of other programs appearing, closing, minimized,
    // restored and activated come as OtherWindow events; before, the display spends nothing
    // on following them.
    virtual void watchWindows() = 0;
    // The top-level foreign window the user sees at a screen point (a child of another
    // program's window gives that program's top-level window).
    virtual std::optional<ForeignWindow> windowAt(Point screen) = 0;
};

}  // namespace win16
