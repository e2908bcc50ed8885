// One top-level window of the platform as an X window, and what the window manager must know
// about it: its names, its fixed size, whether it wants decorations, its stacking state.
//
// Placement: an undecorated surface asks for its exact frame with user-given position and size
// hints whose minimum equals their maximum, so the window manager neither places nor
// resizes it, even where it reaches past the screen's edge. Should the window manager still
// put it elsewhere, the surface moves itself back once, when it is first mapped.
//
// Drop-down lists and tips are override-redirect windows, as menus are on X: the window
// manager never sees them, so they are mapped and viewable at once (a drop-down grabs the
// pointer right after it is shown) and take neither a frame nor the focus. A tip takes no
// pointer input either: it often lies over the window whose tool it names, and the pointer
// on it is still on that tool.
//
// Topmost: _NET_WM_STATE_ABOVE is a property the window manager reads when it takes a
// window on, and a request to the root window afterwards. Between the map request and the
// map notification either may be the one that counts, so both are made; once mapped, it is
// asked for again. A window manager running late may still be letting go of an earlier window
// with the same id (the server gives a departed client's ids to the next one) and erase the
// property of ours before it reads it.
//
// A desktop tool is a utility window that skips taskbars and pagers, on every workspace. Not
// _NET_WM_WINDOW_TYPE_DOCK: window managers keep docks above every ordinary window (openbox
// unless they also ask to be below), so a tool could no longer be covered when it is not
// topmost. A surface that reserves a strip of the screen, or an auto-hide bar (whose line at
// its edge must stay above other windows and within the pointer's reach), is a dock while it
// is one: window
// managers keep any other window within the work area, from which its own strut takes the
// strip (openbox moves it there whenever it is activated or restacked, mutter and metacity as
// they take it on). Window managers read the type when they take a window on, so a surface
// already shown is withdrawn and shown again when it changes, once the window manager has let
// it go (its map request would otherwise reach one that still holds the window).
//
// Focus: a window the user opened with a press (a dialog from a click on the dock) carries
// the time of that press as _NET_WM_USER_TIME and, once mapped, asks to be made active as a
// tool acting for the user does. The window it belongs to never takes the focus, so a window
// manager that prevents focus stealing would otherwise leave the focus, and the keys typed
// into the dialog, with the program the user worked in before; openbox does so for every
// transient window whose owner is not focused.
//
// Window managers come and go: when one appears or is replaced, or takes the window on or
// lets it go (a reparent), the surface asks again for what it wants: to be mapped, at its
// place, above when topmost. Its type, states and struts are properties the new one reads.
#pragma once

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "backend.h"
#include "x11_xlib.h"

namespace win16::x11 {

class Connection;
class ImageWriter;

class Surface {
  public:
    Surface(Connection& connection, const SurfaceDescription& request, Window owner, Cursor cursor);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    Window window() const { return window_; }
    bool viewable() const { return state_ == MapState::Mapped; }

    // `userTime`: the server time of the user's latest press, CurrentTime when none came yet.
    void show(bool visible, Time userTime = CurrentTime);
    void move(const Rect& frame);
    void setTopmost(bool topmost);
    // A bar that reserves a strip: _NET_WM_STRUT and _NET_WM_STRUT_PARTIAL for it. A dock window
    // while it reserves or hides itself.
    void setDesktopBar(const std::optional<DesktopBar>& bar);
    // Asked to be shown, and not mapped yet: a map request may have been lost.
    bool awaitingMap() const { return state_ == MapState::Requested && !awaitingRelease_; }
    void requestMap();
    void setCursor(Cursor cursor);
    // Sends `dirty` of the framebuffer; returns the part that was sent (within the window).
    Rect present(const ImageWriter& writer, const Bitmap& framebuffer, const Rect& dirty);

    // Called for MapNotify, UnmapNotify, ReparentNotify and ConfigureNotify of the window.
    // Mapping and configuring give where the window now lies on the screen, when that changed
    // since the last report.
    std::optional<Rect> onMapped();
    void onUnmapped();
    void onReparented(bool toRoot);
    // Another client may write over the window's type, state or struts: what the surface
    // wants is put back, once for each change it did not make itself.
    void onPropertyChanged(Atom property);
    // Another window manager (or the first) now runs the desktop.
    void onWindowManagerChanged();
    std::optional<Rect> onConfigured(int width, int height);

  private:
    enum class MapState { Withdrawn, Requested, Mapped };

    void setNames(const SurfaceDescription& request);
    void setClientProcess();
    void setInputHints();
    void setSizeHints();
    void setDecorations(bool decorated);
    void reserve(ScreenEdge edge, const Rect& strip);
    void release();
    void setWindowType(const SurfaceDescription& request);
    Atom wantedType() const;
    void writeType();
    void retype();
    void askToBeManaged();
    void setDesktop();
    void writeStruts();
    std::array<long, 12> strutValues() const;
    std::vector<Atom> wantedStates() const;
    void restoreType();
    void restoreStruts();
    void restoreStates();
    void requestState(bool add, Atom state);
    void setProtocols();
    void passPointerThrough();
    void writeStateProperty();
    void requestState(bool topmost);
    std::optional<Point> rootPosition() const;
    std::optional<Rect> report(std::optional<Point> at, int width, int height);

    Connection& connection_;
    Display* display_;
    Window window_ = None;
    GC gc_ = nullptr;
    Rect frame_;
    bool decorated_;
    bool tool_;
    bool noActivate_;
    bool topmost_;
    bool focusable_;                   // a window, not a drop-down or tip, that takes the focus
    bool passPointerThrough_ = false;  // a tip not shown yet: its input shape is still to set
    Time activation_ = CurrentTime;    // mapped after a press at that time: asks for the focus
    std::optional<std::pair<ScreenEdge, Rect>> strip_;
    bool autoHide_ = false;  // an auto-hide bar: a dock window too, above the others
    // Kept above the windows of its layer: topmost, or an auto-hide bar, whose line a panel on
    // its edge (a bar above others too) would otherwise cover.
    bool above() const { return topmost_ || autoHide_; }
    Atom type_ = None;              // as asked at creation; a reserving surface is a dock meanwhile
    std::vector<long> seenStates_;  // _NET_WM_STATE as last read while mapped
    MapState state_ = MapState::Withdrawn;
    bool framed_ = false;  // a window manager holds it in a frame of its own
    // Withdrawn while framed: shown again once the window manager let it go.
    bool awaitingRelease_ = false;
    bool placementChecked_ = false;
    std::optional<Rect> reported_;
};

}  // namespace win16::x11
