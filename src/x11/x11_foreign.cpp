#include "x11_foreign.h"

#include <string>

#include "ascii.h"
#include "x11_connection.h"
#include "x11_errors.h"
#include "x11_tree.h"
#include "x11_wm_messages.h"

namespace win16::x11 {

namespace {

constexpr int kFrameDepth = 4;  // frames nest clients this deep at most

// WM_NAME in whatever encoding it was set, as UTF-8.
std::optional<std::string> legacyName(Display* display, Window window) {
    XTextProperty text{};
    if (!XGetWMName(display, window, &text) || !text.value) return std::nullopt;
    char** list = nullptr;
    int count = 0;
    std::optional<std::string> name;
    if (Xutf8TextPropertyToTextList(display, &text, &list, &count) >= Success && count > 0)
        name = list[0];
    if (list) XFreeStringList(list);
    XFree(text.value);
    return name;
}

}  // namespace

bool ForeignClients::hasState(Window window) const {
    return Property(connection_.display(), window, connection_.atoms().wmState).exists();
}

std::optional<Window> ForeignClients::clientOf(Window window, int depth) const {
    if (hasState(window)) return window;
    if (depth == 0) return std::nullopt;
    for (Window child : Children(connection_.display(), window))
        if (std::optional<Window> client = clientOf(child, depth - 1)) return client;
    return std::nullopt;
}

// The desktop's class (WM_CLASS), or the window class a program of this platform gave it.
bool ForeignClients::matchesClass(Window window, const char* className) const {
    if (!className) return true;
    const Atoms& atoms = connection_.atoms();
    std::optional<std::string> own =
        Property(connection_.display(), window, atoms.windowClass, atoms.utf8String).text();
    if (own && equalNoCase(own->c_str(), className)) return true;
    XClassHint hint{};
    if (!XGetClassHint(connection_.display(), window, &hint)) return false;
    bool match = (hint.res_class && equalNoCase(hint.res_class, className)) ||
                 (hint.res_name && equalNoCase(hint.res_name, className));
    XFree(hint.res_name);
    XFree(hint.res_class);
    return match;
}

bool ForeignClients::matchesTitle(Window window, const char* title) const {
    if (!title) return true;
    const Atoms& atoms = connection_.atoms();
    Property name(connection_.display(), window, atoms.netWmName, atoms.utf8String);
    std::optional<std::string> text = name.text();
    if (!text) text = legacyName(connection_.display(), window);
    return text && *text == title;
}

std::optional<Window> ForeignClients::find(const char* className, const char* title,
                                           const std::function<bool(Window)>& own) const {
    if (!connection_.alive()) return std::nullopt;
    Display* display = connection_.display();
    ErrorTrap trap(display);  // any window of the walk may go meanwhile
    Children tops(display, connection_.root());
    for (const Window* it = tops.end(); it != tops.begin();) {
        Window top = *--it;
        XClassHint hint{};
        bool named = XGetClassHint(display, top, &hint);
        if (named) {
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
        std::optional<Window> client =
            named ? std::optional<Window>(top) : clientOf(top, kFrameDepth);
        if (client && !own(*client) && matchesClass(*client, className) &&
            matchesTitle(*client, title))
            return client;
    }
    return std::nullopt;
}

void ForeignClients::activate(Window client) const {
    askWindowManager(connection_, client, connection_.atoms().netActiveWindow,
                     {kFromApplication, CurrentTime, 0, 0, 0});
    XRaiseWindow(connection_.display(), client);
}

bool ForeignClients::show(Window client, bool visible) const {
    if (!connection_.alive()) return false;
    Display* display = connection_.display();
    ErrorTrap trap(display);  // the client may go at any moment
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, client, &a)) return false;
    bool wasViewable = a.map_state == IsViewable;
    if (!visible) {
        XWithdrawWindow(display, client, connection_.screen());
    } else {
        if (!wasViewable) XMapRaised(display, client);
        activate(client);
    }
    XFlush(display);
    return wasViewable;
}

}  // namespace win16::x11
