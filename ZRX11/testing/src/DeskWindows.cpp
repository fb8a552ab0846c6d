/*
 * Lists the root window's direct children as DeskWindow records, in the order QueryTree gives
 * them. Each record pairs the top-level window, possibly a window manager's frame, with the client
 * window found under it by its WM_CLASS. The frame rectangle is measured on the root and includes
 * the border. The client's area leaves the border out. A window whose queries get no reply is left
 * out of the list. operator<< prints one record for messages.
 */
#include "zoriva/x11/testing/DeskWindows.hpp"

#include <algorithm>
#include <cstring>

#include "zoriva/x11/XReply.hpp"

namespace zoriva::x11::testing {

namespace {

// Frames nest the client a level or two deep; deeper is not a frame.
constexpr int clientSearchDepth = 3;

std::optional<std::string> stringProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                                          xcb_atom_t type) {
    // The length is in 4-byte units, so up to 16384 bytes are read. Type XCB_NONE means the
    // property is absent, and format 8 lets the bytes be read as characters.
    const auto answer = reply(c, "GetProperty", xcb_get_property(c, 0, window, property, type, 0, 4096),
                              xcb_get_property_reply);
    if (!answer || answer->type == XCB_NONE || answer->format != 8) return std::nullopt;
    return std::string(static_cast<const char*>(xcb_get_property_value(answer.get())),
                       std::size_t(xcb_get_property_value_length(answer.get())));
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const auto answer = reply(c, "InternAtom", xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name),
                              xcb_intern_atom_reply);
    // Because only_if_exists is 0, a name the server does not know yet is interned rather than
    // refused.
    return answer ? answer->atom : XCB_NONE;
}

// "instance\0class\0" to "class".
std::string classHalf(const std::string& both) {
    // For "xterm\0XTerm\0", split is 5, rest is "XTerm\0", and the result is "XTerm". A string
    // with no NUL comes back whole.
    const std::size_t split = both.find('\0');
    if (split == std::string::npos) return both;
    const std::string rest = both.substr(split + 1);
    return rest.substr(0, rest.find('\0'));
}

std::vector<xcb_window_t> children(xcb_connection_t* c, xcb_window_t window) {
    const auto tree = reply(c, "QueryTree", xcb_query_tree(c, window), xcb_query_tree_reply);
    if (!tree) return {};
    const xcb_window_t* first = xcb_query_tree_children(tree.get());
    return {first, first + xcb_query_tree_children_length(tree.get())};
}

std::optional<xcb_window_t> clientOf(xcb_connection_t* c, xcb_window_t window, int depth) {
    // The window itself is checked before its children. With depth 3, the search goes three levels
    // below the top-level window, and the first match wins.
    if (stringProperty(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING)) return window;
    if (depth == 0) return std::nullopt;
    for (const xcb_window_t child : children(c, window)) {
        if (const auto found = clientOf(c, child, depth - 1)) return found;
    }
    return std::nullopt;
}

std::optional<PixelRect> placeOnRoot(xcb_connection_t* c, xcb_window_t window, xcb_window_t root, bool withBorder) {
    const auto geometry = reply(c, "GetGeometry", xcb_get_geometry(c, window), xcb_get_geometry_reply);
    const auto origin = reply(c, "TranslateCoordinates", xcb_translate_coordinates(c, window, root, 0, 0),
                              xcb_translate_coordinates_reply);
    if (!geometry || !origin) return std::nullopt;
    // TranslateCoordinates maps the origin inside the border. For origin (100, 50), border 2 and
    // size 640×480, the result is (98, 48, 644, 484).
    const std::int32_t border = withBorder ? geometry->border_width : 0;
    return PixelRect{origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
                    geometry->height + 2 * border};
}

std::optional<DeskWindow> describe(xcb_connection_t* c, xcb_window_t root, xcb_window_t window) {
    const auto attributes =
        reply(c, "GetWindowAttributes", xcb_get_window_attributes(c, window), xcb_get_window_attributes_reply);
    const auto frame = placeOnRoot(c, window, root, true);
    if (!attributes || !frame) return std::nullopt;
    // When no descendant carries WM_CLASS, the top-level window stands as its own client.
    DeskWindow described{.window = window,
                         .client = clientOf(c, window, clientSearchDepth).value_or(window),
                         .frame = *frame,
                         .viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE,
                         .overrideRedirect = attributes->override_redirect != 0};
    const auto area = placeOnRoot(c, described.client, root, false);
    if (!area) return std::nullopt;
    described.area = *area;
    described.wmClass = classHalf(stringProperty(c, described.client, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).value_or(""));
    // _NET_WM_NAME in UTF-8 comes first. The WM_NAME fallback is fetched in any case, because the
    // argument to value_or is evaluated before the call.
    described.title = stringProperty(c, described.client, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"))
                          .value_or(stringProperty(c, described.client, XCB_ATOM_WM_NAME, XCB_ATOM_STRING).value_or(""));
    return described;
}

}  // namespace

std::vector<DeskWindow> deskWindows(xcb_connection_t* connection, xcb_window_t root) {
    std::vector<DeskWindow> found;
    for (const xcb_window_t window : children(connection, root)) {
        if (auto described = describe(connection, root, window)) found.push_back(std::move(*described));
    }
    return found;
}

std::ostream& operator<<(std::ostream& out, const DeskWindow& window) {
    // The window ids are printed in hex; std::dec switches back before the rest.
    return out << "window 0x" << std::hex << window.window << " (client 0x" << window.client << std::dec << ", "
               << (window.wmClass.empty() ? "no class" : window.wmClass) << ", \"" << window.title << "\") at "
               << window.frame << (window.viewable ? "" : ", unmapped")
               << (window.overrideRedirect ? ", override-redirect" : "");
}

}  // namespace zoriva::x11::testing
