#include "x11_client_walk.h"

// clang-format off
#include <X11/Xlib-xcb.h>
#include <xcb/xcb.h>
// clang-format on

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>

#include "ascii.h"
#include "x11_connection.h"
#include "x11_tree.h"

namespace win16::x11 {

namespace {

constexpr std::uint32_t kClassLongs = 8192;        // as much of WM_CLASS as XGetClassHint reads
constexpr std::uint32_t kPropertyLongs = 1 << 16;  // as Property reads

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// A request's answer; empty when it failed (the window went).
template <typename T, typename Cookie>
Reply<T> answer(xcb_connection_t* c, Cookie cookie,
                T* (*read)(xcb_connection_t*, Cookie, xcb_generic_error_t**)) {
    xcb_generic_error_t* error = nullptr;
    Reply<T> reply(read(c, cookie, &error));
    std::free(error);
    return reply;
}

Reply<xcb_get_property_reply_t> answer(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    return answer(c, cookie, &xcb_get_property_reply);
}

// A property of 8-bit items of `type` as stored; nothing when it is missing, of another type
// (whose value the server does not send) or of another format.
std::optional<std::string> text(const Reply<xcb_get_property_reply_t>& reply, xcb_atom_t type) {
    if (!reply || reply->type != type || reply->format != 8) return std::nullopt;
    const char* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(bytes, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

xcb_get_property_cookie_t askClassHint(xcb_connection_t* c, Window window, std::uint32_t longs) {
    return xcb_get_property(c, 0, static_cast<xcb_window_t>(window), XCB_ATOM_WM_CLASS,
                            XCB_ATOM_STRING, 0, longs);
}

// What the walk knows of a window.
struct Node {
    bool state = false;            // has WM_STATE
    std::vector<Window> children;  // bottom first; read only where the walk goes further
};

// Reads each window of one level of the walk, its children too where `withChildren`.
std::vector<Node> readLevel(xcb_connection_t* c, Atom wmState, const std::vector<Window>& level,
                            bool withChildren) {
    std::vector<xcb_get_property_cookie_t> states;
    std::vector<xcb_query_tree_cookie_t> trees;
    for (Window w : level) {
        auto window = static_cast<xcb_window_t>(w);
        states.push_back(xcb_get_property(c, 0, window, static_cast<xcb_atom_t>(wmState),
                                          XCB_GET_PROPERTY_TYPE_ANY, 0, 0));
        if (withChildren) trees.push_back(xcb_query_tree(c, window));
    }
    std::vector<Node> nodes(level.size());
    for (std::size_t i = 0; i < level.size(); ++i) {
        Reply<xcb_get_property_reply_t> state = answer(c, states[i]);
        nodes[i].state = state && state->type != XCB_ATOM_NONE;
        if (!withChildren) continue;
        if (Reply<xcb_query_tree_reply_t> tree = answer(c, trees[i], &xcb_query_tree_reply)) {
            const xcb_window_t* kids = xcb_query_tree_children(tree.get());
            nodes[i].children.assign(kids, kids + xcb_query_tree_children_length(tree.get()));
        }
    }
    return nodes;
}

using Nodes = std::unordered_map<Window, Node>;

// The first window with WM_STATE at or beneath `window`, depth first, as the walk read them.
std::optional<Window> clientIn(const Nodes& nodes, Window window, int depth) {
    auto it = nodes.find(window);
    if (it == nodes.end()) return std::nullopt;
    if (it->second.state) return window;
    if (depth == 0) return std::nullopt;
    for (Window child : it->second.children)
        if (std::optional<Window> client = clientIn(nodes, child, depth - 1)) return client;
    return std::nullopt;
}

}  // namespace

std::vector<Window> topClients(Connection& connection, int frameDepth) {
    Display* display = connection.display();
    xcb_connection_t* c = XGetXCBConnection(display);
    const Atom wmState = connection.atoms().wmState;
    Children children(display, connection.root());
    std::vector<Window> tops(children.begin(), children.end());
    std::reverse(tops.begin(), tops.end());  // the top of the stack first

    // Whether each top names a class goes out with the first level, so it costs no round trip
    // of its own; only its type matters here, as for XGetClassHint's answer.
    std::vector<xcb_get_property_cookie_t> names;
    for (Window top : tops) names.push_back(askClassHint(c, top, 0));
    std::vector<Node> first = readLevel(c, wmState, tops, frameDepth > 0);
    std::vector<bool> named(tops.size());
    Nodes nodes;
    std::vector<Window> level;
    for (std::size_t i = 0; i < tops.size(); ++i) {
        Reply<xcb_get_property_reply_t> name = answer(c, names[i]);
        named[i] = name && name->type == XCB_ATOM_STRING && name->format == 8;
        if (named[i]) continue;
        if (!first[i].state)
            level.insert(level.end(), first[i].children.begin(), first[i].children.end());
        nodes.emplace(tops[i], std::move(first[i]));
    }
    for (int depth = frameDepth - 1; depth >= 0 && !level.empty(); --depth) {
        std::vector<Node> read = readLevel(c, wmState, level, depth > 0);
        std::vector<Window> next;
        for (std::size_t i = 0; i < level.size(); ++i) {
            if (!read[i].state)
                next.insert(next.end(), read[i].children.begin(), read[i].children.end());
            nodes.emplace(level[i], std::move(read[i]));
        }
        level = std::move(next);
    }

    std::vector<Window> clients;
    for (std::size_t i = 0; i < tops.size(); ++i) {
        std::optional<Window> client = named[i] ? tops[i] : clientIn(nodes, tops[i], frameDepth);
        if (client) clients.push_back(*client);
    }
    return clients;
}

std::vector<std::optional<std::string>> textsOf(Connection& connection,
                                                const std::vector<Window>& windows, Atom property,
                                                Atom type) {
    xcb_connection_t* c = XGetXCBConnection(connection.display());
    const std::uint32_t longs = property == XA_WM_CLASS ? kClassLongs : kPropertyLongs;
    std::vector<xcb_get_property_cookie_t> asked;
    for (Window w : windows)
        asked.push_back(xcb_get_property(c, 0, static_cast<xcb_window_t>(w),
                                         static_cast<xcb_atom_t>(property),
                                         static_cast<xcb_atom_t>(type), 0, longs));
    std::vector<std::optional<std::string>> texts(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i)
        texts[i] = text(answer(c, asked[i]), static_cast<xcb_atom_t>(type));
    return texts;
}

namespace {

// Properties of 32-bit items of `type`, each of a window, all asked for at once; empty for one
// missing, of another type or format, or on a window gone.
std::vector<std::vector<long>> itemsOf(Connection& connection,
                                       const std::vector<std::pair<Window, Atom>>& wanted,
                                       Atom type) {
    xcb_connection_t* c = XGetXCBConnection(connection.display());
    const auto asType = static_cast<xcb_atom_t>(type);
    std::vector<xcb_get_property_cookie_t> asked;
    for (auto [window, property] : wanted)
        asked.push_back(xcb_get_property(c, 0, static_cast<xcb_window_t>(window),
                                         static_cast<xcb_atom_t>(property), asType, 0,
                                         kPropertyLongs));
    std::vector<std::vector<long>> values(wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        Reply<xcb_get_property_reply_t> reply = answer(c, asked[i]);
        if (!reply || reply->type != asType || reply->format != 32) continue;
        const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        values[i].assign(items, items + xcb_get_property_value_length(reply.get()) / 4);
    }
    return values;
}

}  // namespace

std::vector<std::vector<long>> cardinalsOf(Connection& connection,
                                           const std::vector<Window>& windows, Atom property) {
    std::vector<std::pair<Window, Atom>> wanted;
    for (Window w : windows) wanted.emplace_back(w, property);
    return itemsOf(connection, wanted, XA_CARDINAL);
}

std::vector<std::vector<long>> propertiesOf(Connection& connection, Window window,
                                            const std::vector<Atom>& properties, Atom type) {
    std::vector<std::pair<Window, Atom>> wanted;
    for (Atom property : properties) wanted.emplace_back(window, property);
    return itemsOf(connection, wanted, type);
}

std::vector<std::optional<Size>> sizesOf(Connection& connection,
                                         const std::vector<Window>& windows) {
    xcb_connection_t* c = XGetXCBConnection(connection.display());
    std::vector<xcb_get_geometry_cookie_t> asked;
    for (Window w : windows) asked.push_back(xcb_get_geometry(c, static_cast<xcb_window_t>(w)));
    std::vector<std::optional<Size>> sizes(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (Reply<xcb_get_geometry_reply_t> g = answer(c, asked[i], &xcb_get_geometry_reply))
            sizes[i] = Size{g->width, g->height};
    return sizes;
}

// WM_CLASS is read as XGetClassHint splits it: the instance up to the first NUL, the class
// from there to the next.
bool namesClass(const std::optional<std::string>& wmClass, const char* className) {
    if (!wmClass) return false;
    const std::string& stored = *wmClass;
    const char* instance = stored.c_str();
    std::size_t end = std::strlen(instance);
    const char* cls = end < stored.size() ? instance + end + 1 : "";
    return equalNoCase(cls, className) || equalNoCase(instance, className);
}

}  // namespace win16::x11
