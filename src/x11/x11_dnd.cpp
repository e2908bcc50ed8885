#include "x11_dnd.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "uri_list.h"
#include "x11_connection.h"
#include "x11_errors.h"
#include "x11_tree.h"
// clang-format off
#include <X11/Xlibint.h>
// clang-format on

namespace win16::x11 {

namespace {

constexpr long kXdndVersion = 5;
constexpr long kMaxUriListLongs = 1 << 20;  // 4 MiB of URI list: far more than any drop

struct XFreeDeleter {
    void operator()(unsigned char* p) const { XFree(p); }
};
using XData = std::unique_ptr<unsigned char, XFreeDeleter>;

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// The target of each display whose reads it watches, and the converter it took over.
struct Watch {
    DropTarget* target;
    WireToEvent previous;
};
std::map<Display*, Watch>& watches() {
    static std::map<Display*, Watch> all;
    return all;
}

}  // namespace

// Xlib converts each ClientMessage it reads off the wire here, before it queues it; False
// leaves it out of the queue.
Bool DropTarget::convertClientMessage(Display* display, XEvent* event, xEvent* wire) {
    auto found = watches().find(display);
    if (found == watches().end()) return False;
    Watch watch = found->second;
    if (!watch.previous(display, event, wire)) return False;
    return watch.target->queues(event->xclient) ? True : False;
}

DropTarget::DropTarget(Connection& connection) : connection_(connection) {
    Display* display = connection_.display();
    if (!display) return;
    WireToEvent previous = XESetWireToEvent(display, ClientMessage, &convertClientMessage);
    watches()[display] = Watch{this, previous};
}

DropTarget::~DropTarget() {
    Display* display = connection_.display();
    auto found = watches().find(display);
    if (found == watches().end()) return;
    XESetWireToEvent(display, ClientMessage, found->second.previous);
    watches().erase(found);
}

// A position from the source of an open burst only brings that burst's latest point up to
// date; the first of a burst is queued in its place. Any other message of the source's closes
// the burst, so a drop after positions uses the last one before it.
bool DropTarget::queues(const XClientMessageEvent& c) {
    const Atoms& atoms = connection_.atoms();
    if (c.format != 32) return true;
    auto source = static_cast<Window>(c.data.l[0]);
    if (c.message_type == atoms.xdndPosition) {
        if (!bursts_.empty() && bursts_.back().open && bursts_.back().latest.window == c.window &&
            static_cast<Window>(bursts_.back().latest.data.l[0]) == source) {
            bursts_.back().latest = c;
            return false;
        }
        bursts_.push_back({c, true});
    } else if (c.message_type == atoms.xdndEnter || c.message_type == atoms.xdndLeave ||
               c.message_type == atoms.xdndDrop) {
        if (!bursts_.empty()) bursts_.back().open = false;
    }
    return true;
}

// The burst that the queued position `first` stands for: its latest position.
XClientMessageEvent DropTarget::latestPosition(const XClientMessageEvent& first) {
    if (bursts_.empty()) return first;
    Burst burst = bursts_.front();
    bursts_.pop_front();
    bool same = burst.latest.window == first.window && burst.latest.data.l[0] == first.data.l[0];
    return same ? burst.latest : first;
}

void DropTarget::makeAware(Window window) {
    long version = kXdndVersion;
    XChangeProperty(connection_.display(), window, connection_.atoms().xdndAware, XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&version), 1);
}

bool DropTarget::offersFiles(const XClientMessageEvent& enter) const {
    const Atoms& atoms = connection_.atoms();
    auto source = static_cast<Window>(enter.data.l[0]);
    if (!(enter.data.l[1] & 1)) {
        for (int i = 2; i <= 4; ++i)
            if (static_cast<Atom>(enter.data.l[i]) == atoms.uriList) return true;
        return false;
    }
    // More than three types: the source lists them on its window, which may be gone.
    std::vector<long> types =
        Property(connection_.display(), source, atoms.xdndTypeList, XA_ATOM, 1024).longs();
    return std::find(types.begin(), types.end(), static_cast<long>(atoms.uriList)) != types.end();
}

bool DropTarget::onClientMessage(const XClientMessageEvent& m, SurfaceId surface) {
    const Atoms& atoms = connection_.atoms();
    if (m.format != 32) return false;
    auto source = static_cast<Window>(m.data.l[0]);
    if (m.message_type == atoms.xdndEnter) {
        // A source still waiting for the outcome of its drop hears that nothing was taken.
        if (drag_ && drag_->dropped) finish(false);
        drag_ = Drag{.source = source,
                     .target = m.window,
                     .surface = surface,
                     .offersFiles = offersFiles(m)};
    } else if (m.message_type == atoms.xdndPosition) {
        if (!drag_ || drag_->source != source || drag_->dropped) return true;
        const XClientMessageEvent latest = latestPosition(m);
        drag_->point = {static_cast<int>((latest.data.l[2] >> 16) & 0xFFFF),
                        static_cast<int>(latest.data.l[2] & 0xFFFF)};
        drag_->positioned = true;
        bool accept = drag_->offersFiles;
        if (accept) {
            events_.push_back(
                {.kind = EventKind::PointerMove, .surface = drag_->surface, .point = drag_->point});
            if (drag_->data == Data::Unasked) askForData(static_cast<Time>(latest.data.l[3]));
        }
        // Bit 1: send every position, since windows inside ours may differ.
        sendToSource(atoms.xdndStatus, accept ? 3 : 2, 0, 0,
                     accept ? static_cast<long>(atoms.xdndActionCopy) : 0);
    } else if (m.message_type == atoms.xdndLeave) {
        if (!drag_ || drag_->source != source || drag_->dropped) return true;
        if (drag_->offersFiles && drag_->positioned)
            events_.push_back({.kind = EventKind::PointerLeave, .surface = drag_->surface});
        drag_.reset();
    } else if (m.message_type == atoms.xdndDrop) {
        if (!drag_ || drag_->source != source || drag_->dropped) return true;
        if (!drag_->offersFiles || !drag_->positioned) {
            finish(false);
            return true;
        }
        drag_->dropped = true;
        if (drag_->data == Data::Arrived)
            deliver();
        else if (drag_->data != Data::Awaited)
            askForData(static_cast<Time>(m.data.l[2]));
    } else {
        return false;
    }
    return true;
}

void DropTarget::askForData(Time time) {
    const Atoms& atoms = connection_.atoms();
    XConvertSelection(connection_.display(), atoms.xdndSelection, atoms.uriList, atoms.dropData,
                      drag_->target, time);
    drag_->data = Data::Awaited;
}

void DropTarget::onSelectionNotify(const XSelectionEvent& s) {
    const Atoms& atoms = connection_.atoms();
    if (s.selection != atoms.xdndSelection) return;
    if (!drag_ || drag_->data != Data::Awaited || s.requestor != drag_->target) {
        // The answer for a drag that left meanwhile: its data is nobody's.
        if (s.property != None) {
            ErrorTrap trap(connection_.display());  // our window may have gone
            XDeleteProperty(connection_.display(), s.requestor, s.property);
        }
        return;
    }
    if (s.property == None) {
        drag_->data = Data::Refused;
        if (drag_->dropped) finish(false);
        return;
    }
    drag_->files = readFiles();
    drag_->data = Data::Arrived;
    if (drag_->dropped) deliver();
}

// The local files of the URI list the source put on our window, which it then leaves.
std::vector<std::string> DropTarget::readFiles() {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    int status = XGetWindowProperty(connection_.display(), drag_->target,
                                    connection_.atoms().dropData, 0, kMaxUriListLongs, True,
                                    AnyPropertyType, &type, &format, &count, &after, &raw);
    XData data(raw);
    if (status != Success || !data || format != 8) return {};
    return filesOfUriList(std::string_view(reinterpret_cast<const char*>(data.get()), count));
}

void DropTarget::deliver() {
    if (drag_->files.empty()) {
        finish(false);
        return;
    }
    Event event{.kind = EventKind::Drop, .surface = drag_->surface, .point = drag_->point};
    event.paths = std::move(drag_->files);
    events_.push_back(std::move(event));
    drag_->delivered = true;
}

void DropTarget::answer(bool taken) {
    if (drag_ && drag_->delivered) finish(taken);
}

void DropTarget::sendToSource(Atom type, long l1, long l2, long l3, long l4) {
    ErrorTrap trap(connection_.display());  // the source may have gone
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = drag_->source;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(drag_->target);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(connection_.display(), drag_->source, False, NoEventMask, &e);
}

void DropTarget::finish(bool accepted) {
    sendToSource(connection_.atoms().xdndFinished, accepted ? 1 : 0,
                 accepted ? static_cast<long>(connection_.atoms().xdndActionCopy) : 0, 0, 0);
    XFlush(connection_.display());
    drag_.reset();
}

}  // namespace win16::x11
