/*
 * Lists the viewable top-level windows, topmost first, each with its owning application's class
 * name and process id, an override-redirect layer and its outer frame. The stack comes from
 * QueryTree on the root, which lists children bottom to top, so it is walked in reverse. When a
 * window carries no owner properties, as a manager's frame does, its children and grandchildren
 * are searched for them.
 */
#include "X11WindowList.hpp"

#include <optional>
#include <string>

#include "zoriva/x11/XReply.hpp"

namespace zoriva {

namespace {

using x11::reply;

// WM_CLASS is read up to 64 32-bit words, 256 bytes; longer values are truncated.
constexpr std::uint32_t classWords = 64;

struct Owner {
    std::optional<std::string> name;
    std::optional<std::int32_t> processID;
};

std::vector<xcb_window_t> children(xcb_connection_t* c, xcb_window_t window) {
    const auto tree = reply(c, "QueryTree", xcb_query_tree(c, window), xcb_query_tree_reply);
    if (!tree) return {};
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    return {first, first + xcb_query_tree_children_length(tree.get())};
}

// The class half of WM_CLASS ("instance\0class\0").
std::optional<std::string> className(const xcb_get_property_reply_t& property) {
    if (property.type != XCB_ATOM_STRING || property.format != 8) return std::nullopt;
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(&property));
    const std::string_view value(bytes, std::size_t(xcb_get_property_value_length(&property)));
    const std::size_t instanceEnd = value.find('\0');
    if (instanceEnd == std::string_view::npos) return std::nullopt;
    const std::string_view rest = value.substr(instanceEnd + 1);
    return std::string(rest.substr(0, rest.find('\0')));
}

Owner ownerOf(x11::X11Connection& connection, xcb_window_t window) {
    xcb_connection_t* c = connection.xcb();
    const auto wmClass = reply(c, "GetProperty", xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, classWords),
                               xcb_get_property_reply);
    const auto pid = reply(c, "GetProperty",
                           xcb_get_property(c, 0, window, connection.atoms()["_NET_WM_PID"], XCB_ATOM_CARDINAL, 0, 1),
                           xcb_get_property_reply);
    Owner owner;
    if (wmClass) owner.name = className(*wmClass);
    // A pid counts only when it is exactly one 32-bit cardinal.
    if (pid && pid->type == XCB_ATOM_CARDINAL && pid->format == 32 && xcb_get_property_value_length(pid.get()) == 4) {
        owner.processID = *static_cast<const std::int32_t*>(xcb_get_property_value(pid.get()));
    }
    return owner;
}

// A frame knows nothing of its own; its client sits one or two levels down.
Owner applicationOf(x11::X11Connection& connection, xcb_window_t window, int depth = 2) {
    Owner owner = ownerOf(connection, window);
    if (owner.name || owner.processID || depth == 0) return owner;
    for (const xcb_window_t child : children(connection.xcb(), window)) {
        Owner inner = applicationOf(connection, child, depth - 1);
        if (inner.name || inner.processID) return inner;
    }
    return owner;
}

}  // namespace

std::vector<DisplayParking::WindowRecord> readWindowList(x11::X11Connection& connection) {
    xcb_connection_t* c = connection.xcb();
    std::vector<DisplayParking::WindowRecord> records;
    const auto stack = children(c, connection.root());
    // Reverse order puts the topmost window first.
    for (auto window = stack.rbegin(); window != stack.rend(); ++window) {
        const auto attributes = reply(c, "GetWindowAttributes", xcb_get_window_attributes(c, *window),
                                      xcb_get_window_attributes_reply);
        // Viewable means mapped with all ancestors mapped; other windows are skipped.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        const auto geometry = reply(c, "GetGeometry", xcb_get_geometry(c, *window), xcb_get_geometry_reply);
        if (!geometry) continue;
        const Owner owner = applicationOf(connection, *window);
        // X reports size without the border; adding it on both sides gives the outer frame, e.g.
        // 800x600 with border 1 becomes 802x602.
        const double border = geometry->border_width;
        // A missing name becomes an empty string and a missing pid 0; override-redirect windows
        // get layer 1.
        records.push_back({.id = *window,
                           .ownerName = owner.name.value_or(""),
                           .ownerProcessID = owner.processID.value_or(0),
                           .layer = attributes->override_redirect ? 1 : 0,
                           .frame = {double(geometry->x), double(geometry->y), geometry->width + 2 * border,
                                     geometry->height + 2 * border}});
    }
    return records;
}

}  // namespace zoriva
