// One connection to an X server, and what every part of the backend needs from it: the
// display, the interned atoms, the TrueColor visual the surfaces use, and whether the
// connection is still alive.
//
// A lost connection must not end the process: libX11 normally exits from inside whatever
// call met the broken socket. We install an exit handler that only marks the connection
// dead and returns; libX11 then makes the failing call return empty-handed. From that moment
// `alive()` is false and no code of the backend touches the display again, except to free
// its memory when the connection is closed.
//
// Protocol errors are the error watch's (x11_errors.h): it outlives the display, so the errors
// XCloseDisplay still reads find it.
#pragma once

#include <memory>
#include <string>

#include "x11_errors.h"
#include "x11_xlib.h"

namespace win16::x11 {

struct Atoms {
    Atom wmProtocols;
    Atom wmDeleteWindow;
    Atom netWmPing;
    Atom netWmName;
    Atom netWmPid;
    Atom utf8String;
    Atom motifWmHints;
    Atom netWmWindowType;
    Atom netWmWindowTypeNormal;
    Atom netWmWindowTypeDialog;
    Atom netWmWindowTypeDropdownMenu;
    Atom netWmWindowTypeTooltip;
    Atom netWmState;
    Atom netWmStateAbove;
    Atom xdndAware;
    Atom xdndEnter;
    Atom xdndPosition;
    Atom xdndStatus;
    Atom xdndLeave;
    Atom xdndDrop;
    Atom xdndFinished;
    Atom xdndSelection;
    Atom xdndTypeList;
    Atom xdndActionCopy;
    Atom uriList;
    Atom dropData;  // where a drop's data is delivered on the target window
    Atom netActiveWindow;
    Atom netWmUserTime;
    Atom wmState;
    Atom netWmStateMaximizedVert;
    Atom netWmStateMaximizedHorz;
    Atom netWmWindowTypeUtility;
    Atom netWmWindowTypeDock;
    Atom netWmStateSkipTaskbar;
    Atom netWmStateSkipPager;
    Atom netWmStateSticky;
    Atom netWmDesktop;
    Atom netWmStrut;
    Atom netWmStrutPartial;
    Atom netSupportingWmCheck;
    Atom manager;
    Atom windowClass;  // the platform's window class, for FindWindow from another copy
    Atom topLevels;    // the running copy's top-level windows, on its announcement's window
    Atom netFrameExtents;
    Atom netMoveResizeWindow;
    Atom netSupported;
    Atom netWmWindowTypeDesktop;
    Atom clipboard;
    Atom targets;
    Atom clipboardData;  // where a paste's data is delivered on our clipboard window
    Atom netClientList;
    Atom netClientListStacking;
    Atom netWmStateHidden;
    Atom wmTakeFocus;
    Atom netStartupInfoBegin;
    Atom netStartupInfo;
    Atom wmSelection;  // WM_Sn, the window manager's selection of our screen
};

class Connection {
  public:
    // Opens the display named by DISPLAY; nullptr with a one-line message on failure.
    static std::unique_ptr<Connection> open(std::string& error);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* display() const { return display_; }
    bool alive() const { return alive_; }
    const Atoms& atoms() const { return atoms_; }
    int screen() const { return screen_; }
    Window root() const { return root_; }
    const XVisualInfo& visual() const { return visual_; }
    Colormap colormap() const { return colormap_; }
    // The display's name as libX11 resolved it.
    std::string name() const;
    // Adds `mask` to the events this connection hears on the root window.
    void watchRoot(long mask);

  private:
    struct DisplayCloser {
        void operator()(Display* display) const { XCloseDisplay(display); }
    };
    using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;
    struct Key {};

  public:
    Connection(Key, DisplayPtr display, const XVisualInfo& visual);

  private:
    static void onConnectionLost(Display* display, void* self);

    ErrorWatch errors_;
    DisplayPtr owned_;
    Display* display_;
    bool alive_ = true;
    int screen_;
    Window root_;
    Atoms atoms_{};
    XVisualInfo visual_;
    Colormap colormap_;
    long rootMask_ = NoEventMask;
    bool ownColormap_;
};

// "host:display" without the screen number, the local forms (":9", "unix:9", ":9.0",
// "/tmp/.X11-unix/X9") all written ":9". Empty when the name is not a display name.
std::string canonicalDisplayName(const std::string& name);

}  // namespace win16::x11
