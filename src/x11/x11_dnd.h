// Files dropped by other programs, received over XDND (version 5, target side only).
//
// A source announces a drag over one of our windows with XdndEnter and the types it offers,
// follows the pointer with XdndPosition, each answered with XdndStatus, and ends with
// XdndLeave or XdndDrop. A drop with no position before it is refused. We accept a drag that offers
// text/uri-list, as a copy. On the drop we ask for the selection in that type; when it arrives
// (SelectionNotify) the URI list becomes the Drop event's Unix paths, and XdndFinished tells the
// source the outcome. One drag at a time: a new XdndEnter replaces whatever came before.
// Only the latest position of a burst is answered: as Xlib reads positions off the wire, those
// that follow one still queued only bring its point up to date, so a source that floods us
// never fills Xlib's queue (whose memory Xlib keeps for good), however much Xlib reads at once,
// even while it waits to write. The answers go out with the next flush, one per burst.
// A drag of files moves the pointer over our window as far as the platform is concerned (the
// source holds the real pointer meanwhile): each position is a PointerMove there, and
// XdndLeave a PointerLeave.
#pragma once

#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "backend.h"
#include "x11_xlib.h"

struct _xEvent;

namespace win16::x11 {

class Connection;

class DropTarget {
  public:
    explicit DropTarget(Connection& connection);
    ~DropTarget();
    DropTarget(const DropTarget&) = delete;
    DropTarget& operator=(const DropTarget&) = delete;

    // Tells sources that `window` takes drops.
    void makeAware(Window window);
    // Handles an XDND message to our window `target` (surface `surface`); false for any other
    // message.
    bool onClientMessage(const XClientMessageEvent& message, SurfaceId surface);
    // The dropped files once the source delivered them; nothing for another selection or an
    // empty or refused drop.
    std::optional<Event> onSelectionNotify(const XSelectionEvent& selection);
    // The pointer's moves that the messages handled since the last call made.
    std::vector<Event> takePointerEvents() { return std::exchange(pointerEvents_, {}); }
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

    // Positions that came in a run, the first of them queued in their place.
    struct Burst {
        XClientMessageEvent latest;
        bool open;  // later positions from its source to its window join it
    };

    static Bool convertClientMessage(Display* display, XEvent* event, _xEvent* wire);
    bool queues(const XClientMessageEvent& message);
    XClientMessageEvent latestPosition(const XClientMessageEvent& first);
    bool offersFiles(const XClientMessageEvent& enter) const;
    void sendToSource(Atom type, long l1, long l2, long l3, long l4);
    void finish(bool accepted);

    Connection& connection_;
    std::optional<Drag> drag_;
    std::deque<Burst> bursts_;  // one for each queued position, in the queue's order
    std::vector<Event> pointerEvents_;
};

}  // namespace win16::x11
