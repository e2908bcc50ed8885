// The one interface between the platform and a display, implemented by sibling libraries:
// src/headless (a virtual screen in memory) and src/x11. The platform owns every window's
// framebuffer; a backend shows top-level windows ("surfaces") and reports raw input in screen
// pixels. Nothing above this interface sees a type of a display system. What the display shows of
// other programs (their windows, the start of the programs the platform launches) is a part
// of its own, OtherPrograms (other_programs.h), which a backend offers beside the display.
//
// A display's own backend speaks the display's pixels and coordinates. The platform sees it
// through ProgramScreen (backend/program_screen.h), which speaks the program's: the primary
// monitor's corner at (0, 0), and N display pixels to one program pixel at scale N.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bitmap.h"
#include "geometry.h"
#include "monitor.h"
#include "other_programs.h"

namespace win16 {

using SurfaceId = std::uint32_t;  // the number the platform gives a top-level window
using Millis = std::int64_t;

class Clock {
  public:
    virtual ~Clock() = default;
    virtual Millis now() const = 0;  // monotonic milliseconds
};

// What a surface is to the desktop. A drop-down list or a tip is shown the moment it is put
// up, exactly where it is put, above every window, with no frame, no focus and no place in
// the desktop's window lists; it never outlives the pointer's business with it. A desktop bar
// lies along an edge of the screen (DesktopBar); a surface becomes one through
// Backend::setDesktopBar, never at its creation.
enum class SurfaceRole { Window, DropDown, Tip, DesktopBar };

enum class ScreenEdge { Left, Top, Right, Bottom };

// A desktop bar: the window SHAppBarMessage registers. It lies along `edge`, `thickness`
// pixels deep, and keeps `reserved` (screen pixels, against the edge) free of other programs'
// maximized windows, or nothing. An auto-hide bar hides itself, leaving a line at its edge,
// and is kept above other windows so that the line stays within the pointer's reach.
struct DesktopBar {
    ScreenEdge edge = ScreenEdge::Bottom;
    int thickness = 0;
    std::optional<Rect> reserved;
    bool autoHide = false;
    friend bool operator==(const DesktopBar&, const DesktopBar&) = default;
};

// What the display lets the platform do. A call that needs what it lacks fails, as Windows
// fails a call it cannot make.
struct Capabilities {
    // Other programs' windows found, listed, read, shown and activated, and the active one.
    bool otherWindows = false;
    // Their rectangles read and set, and the one under a point.
    bool placeOtherWindows = false;
    // Key combinations that reach the program whichever window has the focus.
    bool globalHotKeys = false;
    friend bool operator==(const Capabilities&, const Capabilities&) = default;
};

struct SurfaceDescription {
    Rect frame;              // outer rectangle in screen pixels, border included
    std::string title;       // window title
    std::string className;   // window class, for FindWindow from another copy
    std::string module;      // the program's module, named to the desktop as the application
    bool decorated = false;  // false: no title bar or frame from the window manager
    bool transientFor = false;
    SurfaceId owner = 0;
    // A desktop tool (WS_EX_TOOLWINDOW): kept out of taskbars, pagers and the task switcher,
    // shown on every workspace.
    bool tool = false;
    bool noActivate = false;  // a click leaves the desktop's keyboard focus where it is
    bool topmost = false;     // above every surface that is not topmost, from the start
    SurfaceRole role = SurfaceRole::Window;  // never DesktopBar
};

struct HotKeyCombination {
    unsigned modifiers = 0;  // MOD_ALT, MOD_CONTROL, MOD_SHIFT and MOD_WIN bits
    unsigned key = 0;        // a virtual key
    friend bool operator==(const HotKeyCombination&, const HotKeyCombination&) = default;
};

enum class EventKind {
    PointerMove,   // pointer moved to `point`
    PointerLeave,  // the pointer left `surface` for another program's window or the desktop
    ButtonDown,    // `button` 1 left, 3 right
    ButtonUp,
    KeyDown,  // `key` a virtual key, `text` the characters it types (UTF-8)
    KeyUp,
    Expose,          // `surface` needs `rect` (surface pixels) shown again
    Configured,      // `surface` now lies at `rect` (screen pixels)
    CloseRequest,    // the desktop asks `surface` to close
    Terminate,       // a lost display or a request to end: the program should close and save
    Signal,          // the signal descriptor is readable: the platform reads what arrived
    CaptureLost,     // another program took the pointer
    Wake,            // nothing to deliver; the platform re-examines its queue
    Drop,            // files (`paths`, absolute Unix paths) dropped at `point` on `surface` or 0
    DisplayChanged,  // monitors were added, removed, resized or moved: see monitors()
    HotKey,          // a taken hot key (`key`, `modifiers`) was pressed; `repeat`: held down
    OtherWindow,     // another program's window `foreign` had `change` (watchWindows)
    DesktopBarsChanged,  // other programs' desktop bars changed: otherDesktopBars()
};

struct Event {
    EventKind kind = EventKind::Wake;
    SurfaceId surface = 0;  // 0: the platform finds the window under `point`
    Point point;            // screen pixels
    Rect rect;
    int button = 0;
    unsigned key = 0;
    std::string text;
    std::vector<std::string> paths;
    Millis time = 0;
    // HotKey: MOD_ALT, MOD_CONTROL, MOD_SHIFT and MOD_WIN bits; pointer events: MOD_SHIFT
    // and MOD_CONTROL while those keys are held.
    unsigned modifiers = 0;
    bool repeat = false;
    std::uint64_t foreign = 0;  // OtherWindow: ForeignWindow::id
    ForeignChange change = ForeignChange::Changed;
};

// Every function is pure: a backend says what it does with each, or takes the defaults of
// BackendDefaults (backend_defaults.h). ProgramScreen, which stands between every backend and
// the platform, derives from this interface itself, so a function added here cannot be
// forgotten there, where any point or rectangle must be turned between the program's
// coordinates and the display's.
class Backend {
  public:
    virtual ~Backend() = default;

    virtual std::string name() const = 0;
    // A stable name of the display, so two copies on the same display can find each other.
    virtual std::string displayId() const = 0;
    virtual Size screenSize() const = 0;
    // The monitors, in the display's order; none of them may be primary.
    virtual std::vector<Monitor> monitors() const = 0;
    // The dots per inch the desktop asks programs to draw for (X11: the Xft.dpi resource).
    virtual std::optional<double> desktopDpi() const = 0;
    virtual Capabilities capabilities() const = 0;
    virtual Clock& clock() = 0;

    virtual void createSurface(SurfaceId id, const SurfaceDescription& request) = 0;
    virtual void destroySurface(SurfaceId id) = 0;
    virtual void showSurface(SurfaceId id, bool visible) = 0;
    virtual void moveSurface(SurfaceId id, const Rect& frame) = 0;
    virtual void setTopmost(SurfaceId id, bool topmost) = 0;
    // Makes the surface a desktop bar (SurfaceRole::DesktopBar), or a window again (nothing).
    // The platform says so before the surface is first shown when the program registers its
    // bar while it creates the window, as the dock does; later calls move the bar to another
    // edge or change its thickness or reservation. A reservation outlives its surface, as the
    // desktop it stands for keeps it, until a call without one or the end of the program.
    virtual void setDesktopBar(SurfaceId id, const std::optional<DesktopBar>& bar) = 0;
    // The desktop bars of other programs (panels, docks) that reserve a strip of the screen,
    // each with its edge and strip; when they change, a DesktopBarsChanged event follows.
    virtual std::vector<DesktopBar> otherDesktopBars() = 0;
    // The platform's own windows from top to bottom.
    virtual void restack(const std::vector<SurfaceId>& topToBottom) = 0;
    // Shows `dirty` (surface pixels) of the surface's framebuffer.
    virtual void present(SurfaceId id, const Bitmap& framebuffer, const Rect& dirty) = 0;
    // A left press at screen point `at` on the surface's caption bar asks the desktop to move
    // the window with the pointer until the button comes up. True when the desktop moves it
    // (and reports where it went as Configured); false leaves the move to the platform, which
    // then follows the pointer itself.
    virtual bool beginMove(SurfaceId id, Point at) = 0;

    virtual void grabPointer(SurfaceId id) = 0;
    virtual void ungrabPointer() = 0;
    virtual void setCursor(const IconImage* cursor) = 0;  // nullptr: the standard arrow
    virtual void setCursorVisible(bool visible) = 0;
    virtual void beep() = 0;
    // The platform's answer to the Drop event it took last: whether a window took the files.
    // The program that dropped them hears it (XdndFinished), and reports a copy only for a
    // drop that was taken.
    virtual void answerDrop(bool taken) = 0;

    // --- The clipboard (text only) --------------------------------------------------------
    virtual void setClipboardText(std::string utf8) = 0;
    // What the clipboard holds as text, nothing when it is empty or cannot be read in time.
    // The wait for another program's answer asks `giveUp()` every few milliseconds and stops,
    // with nothing, when it says so (a request to end came): the clipboard's owner may hang.
    // An empty `giveUp` never gives up.
    virtual std::optional<std::string> clipboardText(const std::function<bool()>& giveUp) = 0;

    // Waits for the next event until the absolute clock time `deadline` (none: no limit).
    // Returns nothing when the deadline passed first. `signalFd` becomes readable when a
    // signal arrived; a backend then returns a Signal event, ahead of waiting input, and
    // leaves the descriptor to the platform.
    virtual std::optional<Event> waitEvent(std::optional<Millis> deadline, int signalFd) = 0;

    // --- Hot keys: combinations that reach the program whichever window has the focus -----
    // `modifiers` MOD_ALT, MOD_CONTROL, MOD_SHIFT and MOD_WIN bits, `key` a virtual key.
    // False when the combination cannot be taken: another program holds it, or the display
    // has no such key. Presses of a taken combination come as HotKey events, whatever lock
    // keys (Caps Lock, Num Lock, Scroll Lock) are on.
    virtual bool grabHotKey(unsigned modifiers, unsigned key) = 0;
    // As grabHotKey, but a display that answers over a connection may answer later: nothing
    // then, and settleHotKeys finds the answers of all such grabs in one round trip.
    virtual std::optional<bool> grabHotKeyLater(unsigned modifiers, unsigned key) = 0;
    // Of the grabs answered later since the last call, those another program holds; nothing
    // of them is kept.
    virtual std::vector<HotKeyCombination> settleHotKeys() = 0;
    virtual void releaseHotKey(unsigned modifiers, unsigned key) = 0;

    // --- Other programs on the same display ---------------------------------------------
    virtual OtherPrograms& otherPrograms() = 0;
    // A token that lets a program started now take the focus, for the user's latest press
    // (given to it as XDG_ACTIVATION_TOKEN); nothing where the display hands out none.
    virtual std::optional<std::string> activationToken() = 0;
};

}  // namespace win16
