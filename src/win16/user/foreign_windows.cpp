/*
 * Gives each backend window id one handle by searching the table before adding, so repeated
 * lookups of the same window do not fill it with duplicates.
 */
#include "user/foreign_windows.h"

namespace win16 {

HandleValue ForeignWindows::handleFor(ForeignWindow window) {
    HandleValue known = 0;
    table_.forEach([&](HandleValue h, const ForeignWindow& w) {
        if (w.id == window.id) known = h;
    });
    return known ? known : table_.add(std::make_unique<ForeignWindow>(window));
}

std::optional<ForeignWindow> ForeignWindows::find(HandleValue handle) const {
    const ForeignWindow* w = table_.get(handle);
    if (!w) return std::nullopt;
    return *w;
}

}  // namespace win16
