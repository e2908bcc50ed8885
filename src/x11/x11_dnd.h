// Files dropped by other programs, received over XDND (version 5, target side only).
//
// A source announces a drag over one of our windows with XdndEnter and the types it offers,
// follows the pointer with XdndPosition, each answered with XdndStatus, and ends with
// XdndLeave or XdndDrop. A drop with no position before it is refused. We accept a drag that offers
// text/uri-list, as a copy. On the drop we ask for the selection in that type; when it arrives
// (SelectionNotify) the URI list becomes the Drop event's Unix paths, and XdndFinished tells the
// source the outcome. One drag at a time: a new XdndEnter replaces whatever came before.
// The answers to positions go out with the next flush, when the events already read are all
// handled: a source that sends positions faster than it waits for answers gets them in one
// write, not one write each.
#pragma once

#include <optional>

#include "backend.h"
#include "x11_xlib.h"

namespace win16::x11 {

class Connection;

class DropTarget {
  public:
    explicit DropTarget(Connection& connection) : connection_(connection) {}

    // Tells sources that `window` takes drops.
    void makeAware(Window window);
    // Handles an XDND message to our window `target` (surface `surface`); false for any other
    // message.
    bool onClientMessage(const XClientMessageEvent& message, SurfaceId surface);
    // The dropped files once the source delivered them; nothing for another selection or an
    // empty or refused drop.
    std::optional<Event> onSelectionNotify(const XSelectionEvent& selection);
    // The platform took the drop that onSelectionNotify gave, or not: the source hears it.
    void answer(bool taken);

  private:
    struct Drag {
        Window source = None;
        Window target = None;
        SurfaceId surface = 0;
        bool offersFiles = false;
        Point point;
        bool positioned = false;  // a drop before any position has no point: nothing drops
        bool dropped = false;
        bool delivered = false;  // given to the platform, whose answer the source waits for
    };

    bool offersFiles(const XClientMessageEvent& enter) const;
    void sendToSource(Atom type, long l1, long l2, long l3, long l4);
    void finish(bool accepted);

    Connection& connection_;
    std::optional<Drag> drag_;
};

}  // namespace win16::x11
