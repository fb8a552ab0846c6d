/*
 * Reads, for each top-level window, who owns it and each window nested beneath it, walking breadth
 * first down to a fixed depth. Each level is fetched in batches: the requests for all windows of
 * the level go out before any reply is awaited. A level therefore costs one round trip for
 * properties and one for children. read drives the walk, readOwn batches three property requests
 * per window, and the read* helpers turn a missing, mistyped or vanished property into an empty
 * value.
 */
#include "X11WindowOwners.hpp"

#include <algorithm>
#include <array>

#include "zoriva/x11/AtomCache.hpp"
#include "zoriva/x11/XReply.hpp"

namespace zoriva {

namespace {

// Lengths are in 32-bit units, so at most 512 bytes of WM_CLASS and 32 window-type atoms are
// fetched.
constexpr std::uint32_t wmClassWords = 128;
constexpr std::uint32_t windowTypeWords = 32;

// The children of each window, in order; none for a window that vanished.
std::vector<std::vector<xcb_window_t>> children(xcb_connection_t* connection,
                                                std::span<const xcb_window_t> windows) {
    // Every query-tree request is sent before the first reply is read, so the whole list costs one
    // round trip.
    std::vector<xcb_query_tree_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows) cookies.push_back(xcb_query_tree(connection, window));
    std::vector<std::vector<xcb_window_t>> result(windows.size());
    for (std::size_t index = 0; index < cookies.size(); ++index) {
        // A null reply, as for a window destroyed meanwhile, leaves that index's list empty, so
        // results stay aligned with `windows`.
        const auto reply = x11::Owned<xcb_query_tree_reply_t>(xcb_query_tree_reply(connection, cookies[index], nullptr));
        if (!reply) continue;
        const xcb_window_t* first = xcb_query_tree_children(reply.get());
        result[index].assign(first, first + xcb_query_tree_children_length(reply.get()));
    }
    return result;
}

}  // namespace

WindowOwner WindowTree::owner() const {
    // The top-level's own entry comes first, so it wins when it passes isKnown; otherwise the
    // shallowest one that does wins.
    const auto known = std::ranges::find_if(owners, &WindowOwner::isKnown);
    return known == owners.end() ? WindowOwner{} : *known;
}

X11WindowOwners::X11WindowOwners(xcb_connection_t* connection) : m_connection(connection) {
    x11::AtomCache atoms(connection);
    atoms.prefetch({"_NET_WM_PID", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NOTIFICATION"});
    m_pidAtom = atoms["_NET_WM_PID"];
    m_typeAtom = atoms["_NET_WM_WINDOW_TYPE"];
    m_notificationAtom = atoms["_NET_WM_WINDOW_TYPE_NOTIFICATION"];
}

// The NONE checks stop a NONE property from matching an atom that was left NONE.
bool X11WindowOwners::describesOwner(xcb_atom_t property) const {
    return property == XCB_ATOM_WM_CLASS || (property != XCB_ATOM_NONE &&
                                             (property == m_pidAtom || property == m_typeAtom));
}

// For "xterm\0XTerm\0" the first NUL is at 5 and the result is "XTerm". Plain "xterm" with no NUL,
// or "xterm\0\0" with an empty class, gives none. A class with no final NUL runs to the end of the
// span.
std::optional<std::string> X11WindowOwners::applicationID(std::span<const char> wmClass) {
    const auto instanceEnd = std::find(wmClass.begin(), wmClass.end(), '\0');
    if (instanceEnd == wmClass.end()) return std::nullopt;
    const auto classBegin = instanceEnd + 1;
    const auto classEnd = std::find(classBegin, wmClass.end(), '\0');
    if (classBegin == classEnd) return std::nullopt;
    return std::string(classBegin, classEnd);
}

std::optional<std::string> X11WindowOwners::readClass(xcb_get_property_cookie_t cookie) const {
    const auto reply = x11::Owned<xcb_get_property_reply_t>(xcb_get_property_reply(m_connection, cookie, nullptr));
    // A window without WM_CLASS replies with type NONE, which fails the STRING check.
    if (!reply || reply->type != XCB_ATOM_STRING || reply->format != 8) return std::nullopt;
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return applicationID({bytes, std::size_t(xcb_get_property_value_length(reply.get()))});
}

std::optional<std::uint32_t> X11WindowOwners::readProcess(xcb_get_property_cookie_t cookie) const {
    const auto reply = x11::Owned<xcb_get_property_reply_t>(xcb_get_property_reply(m_connection, cookie, nullptr));
    // The length is in bytes, so 4 means exactly one 32-bit CARDINAL.
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != 4) {
        return std::nullopt;
    }
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

bool X11WindowOwners::readNotification(xcb_get_property_cookie_t cookie) const {
    const auto reply = x11::Owned<xcb_get_property_reply_t>(xcb_get_property_reply(m_connection, cookie, nullptr));
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32) return false;
    const auto* types = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // Byte length divided by 4 gives the number of listed atoms.
    const std::span<const xcb_atom_t> listed(types, std::size_t(xcb_get_property_value_length(reply.get())) / 4);
    return m_notificationAtom != XCB_ATOM_NONE && std::ranges::find(listed, m_notificationAtom) != listed.end();
}

std::vector<WindowOwner> X11WindowOwners::readOwn(std::span<const xcb_window_t> windows) const {
    // Three cookies per window, ordered class, process, type, the same order the reply loop
    // unpacks them in.
    std::vector<std::array<xcb_get_property_cookie_t, 3>> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows) {
        cookies.push_back({
            xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, wmClassWords),
            xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1),
            xcb_get_property(m_connection, 0, window, m_typeAtom, XCB_ATOM_ATOM, 0, windowTypeWords),
        });
    }
    std::vector<WindowOwner> owners;
    owners.reserve(windows.size());
    for (const auto& [wmClass, pid, type] : cookies) {
        owners.push_back({.processID = readProcess(pid),
                          .applicationID = readClass(wmClass),
                          .isNotification = readNotification(type)});
    }
    return owners;
}

std::vector<WindowTree> X11WindowOwners::read(std::span<const xcb_window_t> windows) const {
    std::vector<WindowTree> trees(windows.size());
    // One level of every tree at a time, so each level costs one round trip of each request.
    std::vector<std::size_t> treeOf(windows.size());
    for (std::size_t index = 0; index < windows.size(); ++index) treeOf[index] = index;
    std::vector<xcb_window_t> level(windows.begin(), windows.end());
    // Owners are read for the whole level before the depth check, so level `depth` is read but its
    // children are not. Each window put in `inside` is read on the next pass, in the same order.
    // So owners.size() stays inside.size() + 1, and owners[k + 1] belongs to inside[k].
    for (int below = 0; !level.empty(); ++below) {
        const std::vector<WindowOwner> owners = readOwn(level);
        for (std::size_t index = 0; index < level.size(); ++index) trees[treeOf[index]].owners.push_back(owners[index]);
        if (below == depth) break;
        const auto levels = children(m_connection, level);
        std::vector<xcb_window_t> next;
        std::vector<std::size_t> nextTree;
        for (std::size_t index = 0; index < level.size(); ++index) {
            WindowTree& tree = trees[treeOf[index]];
            for (const xcb_window_t child : levels[index]) {
                // Once a tree holds insideLimit windows, its further children are dropped at this
                // and deeper levels, while other trees keep growing.
                if (tree.inside.size() == insideLimit) break;
                tree.inside.push_back(child);
                next.push_back(child);
                nextTree.push_back(treeOf[index]);
            }
        }
        level = std::move(next);
        treeOf = std::move(nextTree);
    }
    return trees;
}

}  // namespace zoriva
