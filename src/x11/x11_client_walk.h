// The search for other programs' top-level windows (ForeignClients::findWindow), read in a
// few round trips. Each level of the window tree is asked for at once, every request of the
// level sent before any answer is awaited, through Xlib's own XCB connection: the walk costs
// a round trip a level, where asking window by window cost two round trips for every window
// of the desktop. The dock's check for a running copy walks only where the copy has named no
// windows of its own (x11_copy_announcement.h): a lock with no note, or a second start that
// comes before the first has written it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "geometry.h"
#include "x11_xlib.h"

namespace win16::x11 {

class Connection;

// The client standing for each child of the root, from the top of the stack down: the child
// itself when it names a class (WM_CLASS), or else the first window with WM_STATE beneath it,
// depth first and bottom child first, at most `frameDepth` levels down. Children with neither
// are left out; a window that goes during the walk counts as having no properties and no
// children.
std::vector<Window> topClients(Connection& connection, int frameDepth);

// One 8-bit text property of each window (WM_CLASS as stored, instance NUL class NUL; the
// platform's _WIN16_WINDOW_CLASS), all asked for at once; nothing for a window without it,
// with it of another type, or gone.
std::vector<std::optional<std::string>> textsOf(Connection& connection,
                                                const std::vector<Window>& windows, Atom property,
                                                Atom type);

// One CARDINAL property of each window as 32-bit items, all asked for at once; empty for a
// window without it or gone.
std::vector<std::vector<long>> cardinalsOf(Connection& connection,
                                           const std::vector<Window>& windows, Atom property);

// Several 32-bit properties of `type` on one window, all asked for at once; empty for one
// missing, of another type or format, or the window gone.
std::vector<std::vector<long>> propertiesOf(Connection& connection, Window window,
                                            const std::vector<Atom>& properties, Atom type);

// The size of each window, all asked for at once; nothing for a window gone.
std::vector<std::optional<Size>> sizesOf(Connection& connection,
                                         const std::vector<Window>& windows);

// Whether a client's WM_CLASS names `className` (any case) as its instance or its class.
bool namesClass(const std::optional<std::string>& wmClass, const char* className);

}  // namespace win16::x11
