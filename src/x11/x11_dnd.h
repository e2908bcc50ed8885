// Files dropped by other programs, received over XDND (version 5, target side only).
//
// A source announces a drag over one of our windows with XdndEnter and the types it offers,
// follows the pointer with XdndPosition, each answered with XdndStatus, and ends with
// XdndLeave or XdndDrop. A drop with no position before it is refused. We accept a drag that offers
// text/uri-list, as a copy. At the first position we accept we ask for the selection in that type,
// while the drag is still over us: wlroots' XWayland bridge hands a Wayland source's data to an
// X client only while the drag is over it (or it has the focus, which the dock lost when the
// user pressed on the file manager), and it ends the drag the moment it sends XdndDrop,
// following it with an XdndLeave that the drop outlives. When the URI list arrives
// (SelectionNotify) it becomes the Drop event's Unix paths, given at the drop; a source that
// would not give it before the drop is asked again then. XdndFinished tells the source the
// outcome. One drag at a time: a new XdndEnter replaces whatever came before.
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
#include <string>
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
    // Takes the URI list that a source sent for the drag; other selections are not ours.
    void onSelectionNotify(const XSelectionEvent& selection);
    // What the messages and answers handled since the last call made: the pointer's moves, and
    // the dropped files once the drop came and the source had sent them (nothing for an empty
    // or refused drop).
    std::vector<Event> takeEvents() { return std::exchange(events_, {}); }
    // The platform took the drop that onSelectionNotify gave, or not: the source hears it.
    void answer(bool taken);

  private:
    // Where the drag's URI list is.
    enum class Data {
        Unasked,
        Awaited,  // asked for; SelectionNotify brings it
        Refused,  // the source sent none; asked for again at the drop
        Arrived,  // in `files`
    };

    struct Drag {
        Window source = None;
        Window target = None;
        SurfaceId surface = 0;
        bool offersFiles = false;
        Point point;
        bool positioned = false;  // a drop before any position has no point: nothing drops
        Data data = Data::Unasked;
        std::vector<std::string> files;  // the local files of the URI list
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
    void askForData(Time time);
    std::vector<std::string> readFiles();
    void deliver();
    void sendToSource(Atom type, long l1, long l2, long l3, long l4);
    void finish(bool accepted);

    Connection& connection_;
    std::optional<Drag> drag_;
    std::deque<Burst> bursts_;  // one for each queued position, in the queue's order
    std::vector<Event> events_;
};

}  // namespace win16::x11
