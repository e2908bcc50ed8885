// Keeping the window's own hints when another client writes over them. Each restoring write
// makes a notification of its own, which then reads back what the surface wants and stops; a
// state is asked back from the window manager only when it was there and went, so a state the
// window manager never grants is not asked for again and again.
#include <algorithm>

#include "x11_connection.h"
#include "x11_surface.h"
#include "x11_tree.h"

namespace win16::x11 {

namespace {

// The 32-bit items of a property of our own window; empty when it is missing.
std::vector<long> longsOf(Display* display, Window window, Atom property) {
    return Property(display, window, property, AnyPropertyType, 64, Whose::Ours).longs();
}

bool holds(const std::vector<long>& items, Atom atom) {
    return std::find(items.begin(), items.end(), static_cast<long>(atom)) != items.end();
}

}  // namespace

void Surface::onPropertyChanged(Atom property) {
    if (!connection_.alive()) return;
    const Atoms& atoms = connection_.atoms();
    if (property == atoms.netWmWindowType)
        restoreType();
    else if (property == atoms.netWmStrut || property == atoms.netWmStrutPartial)
        restoreStruts();
    else if (property == atoms.netWmState)
        restoreStates();
}

void Surface::restoreType() {
    std::vector<long> now = longsOf(display_, window_, connection_.atoms().netWmWindowType);
    if (now != std::vector<long>{static_cast<long>(wantedType())}) writeType();
}

void Surface::restoreStruts() {
    const Atoms& atoms = connection_.atoms();
    std::vector<long> partial = longsOf(display_, window_, atoms.netWmStrutPartial);
    std::vector<long> plain = longsOf(display_, window_, atoms.netWmStrut);
    if (!strip_) {
        if (!partial.empty() || !plain.empty()) release();
        return;
    }
    std::array<long, 12> want = strutValues();
    if (partial != std::vector<long>(want.begin(), want.end()) ||
        plain != std::vector<long>(want.begin(), want.begin() + 4))
        writeStruts();
}

// Once mapped the property is the window manager's (it writes it while it takes the window
// on, too): a state is asked back from it rather than written. Taken away and given again,
// since a window manager that still holds the state need not write the property for an add.
void Surface::restoreStates() {
    std::vector<long> now = longsOf(display_, window_, connection_.atoms().netWmState);
    for (Atom a : wantedStates()) {
        if (state_ != MapState::Mapped || !holds(seenStates_, a) || holds(now, a)) continue;
        requestState(false, a);
        requestState(true, a);
    }
    seenStates_ = std::move(now);
}

}  // namespace win16::x11
