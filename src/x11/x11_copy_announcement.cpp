/*
 * A running copy takes a selection and lists its windows on the selection's owner window, and a
 * later copy reads them back with copyWindows(). announce() creates the owner window on first use,
 * writes the list, takes the selection and returns the owner's id as a note. The reader parses
 * that note, compares the id with the selection's present owner and then reads the list from that
 * window. setTopLevels() replaces the list later on, and does nothing until announce() has made
 * the window.
 */
#include "x11_copy_announcement.h"

// clang-format off
#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>
// clang-format on

#include <charconv>
#include <cstdio>

#include "x11_client_walk.h"
#include "x11_connection.h"
#include "x11_selection_answer.h"
#include "x11_task_list.h"
#include "x11_tree.h"

namespace win16::x11 {

namespace {

constexpr long kMostTopLevels = 4096;

// With `create` false an unknown name gives None instead of a new atom, which the server would
// keep after the asking client has gone.
Atom selectionFor(Display* display, const std::string& name, bool create) {
    return XInternAtom(display, ("_WIN16_COPY_" + name).c_str(), create ? False : True);
}

// "0x1a00003", as announce() writes it; None for anything else.
Window ownerNamed(const std::string& note) {
    if (note.size() < 3 || note.compare(0, 2, "0x") != 0) return None;
    unsigned long id = 0;
    const char* end = note.data() + note.size();
    // from_chars takes no "0x" prefix, hence the + 2. Requiring it to stop at the end rejects
    // trailing text: "0x1f" gives 31, "0x1fz" gives None, and so does a number too big for
    // unsigned long.
    auto [stop, error] = std::from_chars(note.data() + 2, end, id, 16);
    return error == std::errc() && stop == end ? static_cast<Window>(id) : None;
}

}  // namespace

CopyAnnouncement::~CopyAnnouncement() {
    if (owner_ != None && connection_.alive()) XDestroyWindow(connection_.display(), owner_);
}

std::string CopyAnnouncement::announce(const std::string& name,
                                       const std::vector<Window>& topLevels) {
    if (!connection_.alive()) return {};
    Display* display = connection_.display();
    if (owner_ == None) {
        XSetWindowAttributes attrs{};
        attrs.override_redirect = True;
        owner_ = XCreateWindow(display, connection_.root(), -1, -1, 1, 1, 0, 0, InputOnly,
                               CopyFromParent, CWOverrideRedirect, &attrs);
    }
    // The list goes out before the selection is taken, so a reader that sees the new owner finds
    // its windows already there.
    setTopLevels(topLevels);
    XSetSelectionOwner(display, selectionFor(display, name, true), owner_, CurrentTime);
    XFlush(display);
    char note[32];
    std::snprintf(note, sizeof note, "0x%lx", static_cast<unsigned long>(owner_));
    return note;
}

void CopyAnnouncement::setTopLevels(const std::vector<Window>& topLevels) {
    if (owner_ == None || !connection_.alive()) return;
    // Xlib takes format 32 data as an array of long, even where long has 64 bits.
    std::vector<long> ids(topLevels.begin(), topLevels.end());
    XChangeProperty(connection_.display(), owner_, connection_.atoms().topLevels, XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(ids.data()),
                    static_cast<int>(ids.size()));
}

bool CopyAnnouncement::onSelectionRequest(const XSelectionRequestEvent& request) {
    if (owner_ == None || request.owner != owner_) return false;
    if (!connection_.alive()) return true;
    answerSelectionRequest(connection_.display(), request, None);
    return true;
}

bool copyAnnounced(Connection& connection, const std::string& name) {
    if (!connection.alive()) return false;
    Atom selection = selectionFor(connection.display(), name, false);
    return selection != None && XGetSelectionOwner(connection.display(), selection) != None;
}

std::optional<std::vector<CopyWindow>> copyWindows(Connection& connection, const std::string& name,
                                                   const std::string& note) {
    const Window owner = ownerNamed(note);
    if (owner == None || !connection.alive()) return std::nullopt;
    Display* display = connection.display();
    Atom selection = selectionFor(display, name, false);
    // nullopt says that the note's announcement does not stand; an empty vector says that it
    // stands but no listed window qualified.
    if (selection == None || XGetSelectionOwner(display, selection) != owner) return std::nullopt;
    // A client's windows share the high bits of their ids, which the server gives each client.
    const std::uint32_t clientBits = ~xcb_get_setup(XGetXCBConnection(display))->resource_id_mask;
    std::vector<Window> windows;
    for (long id : Property(display, owner, connection.atoms().topLevels, XA_WINDOW, kMostTopLevels)
                       .longs()) {
        const auto w = static_cast<Window>(id);
        // With a resource_id_mask of 0x1fffff and owner 0x1a00003, 0x1a00007 is kept (both give
        // 0x1a00000) and 0x1c00001 is dropped.
        if (w != None && (w & clientBits) == (owner & clientBits)) windows.push_back(w);
    }
    const Atoms& atoms = connection.atoms();
    std::vector<std::optional<std::string>> classes =
        textsOf(connection, windows, atoms.windowClass, atoms.utf8String);
    std::vector<CopyWindow> found;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (!classes[i]) continue;  // gone, or none of the platform's
        found.push_back({ForeignWindow{windows[i]}, *classes[i],
                         windowTitle(display, atoms, windows[i]).value_or("")});
    }
    return found;
}

}  // namespace win16::x11
