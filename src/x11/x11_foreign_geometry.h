// Where other programs' windows are, and moving them, through the window manager.
//
// A foreign window is named by its client window (the one with WM_STATE), never by the
// frame the window manager puts around it. Its outer rectangle is the client's area on the
// screen grown by _NET_FRAME_EXTENTS, so it is what the user sees. A move asks the window
// manager with _NET_MOVERESIZE_WINDOW and north-west gravity, giving the outer corner (where
// the frame's corner goes) and the client's own size (the outer size less the extents), so
// neither the gravity the client chose nor the border it had before it was framed moves the
// result; a rectangle read and given back puts the window where it was. Without a window
// manager that speaks it, the client is moved itself. The window manager answers
// asynchronously: a move waits briefly until the window is seen where it was sent.
#pragma once

#include <functional>
#include <optional>

#include "geometry.h"
#include "x11_xlib.h"

namespace win16::x11 {

class Connection;

class ForeignGeometry {
  public:
    explicit ForeignGeometry(const Connection& connection);

    // Nothing when the window is gone.
    std::optional<Rect> outerRect(Window client) const;
    bool move(Window client, const Rect& outer, bool raise) const;
    // The top-level client shown at a screen point; None over the desktop, over the
    // desktop program's window, or where `own` says the window is one of ours.
    Window clientAt(Point screen, const std::function<bool(Window)>& own) const;
    // Whether the window manager names `feature` (a request or property of its own) among
    // those it supports (_NET_SUPPORTED).
    bool wmSupports(Atom feature) const;

  private:
    struct Extents {
        int left = 0, right = 0, top = 0, bottom = 0;
    };
    Extents extents(Window client) const;
    bool managed(Window client) const;
    Window clientIn(Window window) const;  // None when no descendant has WM_STATE
    bool isDesktop(Window client) const;

    const Connection& connection_;
    Display* display_;
    Atom frameExtents_;
    Atom moveResize_;
    Atom supported_;
    Atom typeDesktop_;
};

}  // namespace win16::x11
