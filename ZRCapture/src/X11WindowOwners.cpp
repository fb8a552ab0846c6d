#include "X11WindowOwners.hpp"

#include <algorithm>
#include <cstring>

#include "zoriva/x11/XReply.hpp"

namespace zoriva {

namespace {

constexpr char pidAtomName[] = "_NET_WM_PID";
// Frames nest their client one or two levels down (a frame, sometimes a plate).
constexpr int frameDepth = 2;
// More children than any frame has; a window with more is not a frame.
constexpr std::size_t frameChildrenLimit = 64;
constexpr std::uint32_t wmClassWords = 128;

bool isKnown(const WindowOwner& owner) { return owner.processID || owner.applicationID; }

std::vector<std::vector<xcb_window_t>> children(xcb_connection_t* connection,
                                                std::span<const xcb_window_t> windows) {
    std::vector<xcb_query_tree_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (const xcb_window_t window : windows) cookies.push_back(xcb_query_tree(connection, window));
    std::vector<std::vector<xcb_window_t>> result(windows.size());
    for (std::size_t index = 0; index < cookies.size(); ++index) {
        const auto reply = x11::Owned<xcb_query_tree_reply_t>(xcb_query_tree_reply(connection, cookies[index], nullptr));
        if (!reply) continue;
        const xcb_window_t* first = xcb_query_tree_children(reply.get());
        const auto count = std::size_t(xcb_query_tree_children_length(reply.get()));
        if (count <= frameChildrenLimit) result[index].assign(first, first + count);
    }
    return result;
}

}  // namespace

X11WindowOwners::X11WindowOwners(xcb_connection_t* connection) : m_connection(connection) {
    const auto reply = x11::Owned<xcb_intern_atom_reply_t>(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(pidAtomName), pidAtomName), nullptr));
    if (reply) m_pidAtom = reply->atom;
}

std::optional<std::string> X11WindowOwners::applicationID(std::span<const char> wmClass) {
    const auto instanceEnd = std::find(wmClass.begin(), wmClass.end(), '\0');
    if (instanceEnd == wmClass.end()) return std::nullopt;
    const auto classBegin = instanceEnd + 1;
    const auto classEnd = std::find(classBegin, wmClass.end(), '\0');
    if (classBegin == classEnd) return std::nullopt;
    return std::string(classBegin, classEnd);
}

std::vector<WindowOwner> X11WindowOwners::readOwn(std::span<const xcb_window_t> windows) const {
    std::vector<xcb_get_property_cookie_t> classCookies, pidCookies;
    for (const xcb_window_t window : windows) {
        classCookies.push_back(xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                                                0, wmClassWords));
        pidCookies.push_back(xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1));
    }
    std::vector<WindowOwner> owners(windows.size());
    for (std::size_t index = 0; index < windows.size(); ++index) {
        const auto wmClass = x11::Owned<xcb_get_property_reply_t>(xcb_get_property_reply(m_connection, classCookies[index], nullptr));
        if (wmClass && wmClass->type == XCB_ATOM_STRING && wmClass->format == 8) {
            const auto* bytes = static_cast<const char*>(xcb_get_property_value(wmClass.get()));
            owners[index].applicationID =
                applicationID({bytes, std::size_t(xcb_get_property_value_length(wmClass.get()))});
        }
        const auto pid = x11::Owned<xcb_get_property_reply_t>(xcb_get_property_reply(m_connection, pidCookies[index], nullptr));
        if (pid && pid->type == XCB_ATOM_CARDINAL && pid->format == 32 &&
            xcb_get_property_value_length(pid.get()) == 4) {
            owners[index].processID = *static_cast<const std::uint32_t*>(xcb_get_property_value(pid.get()));
        }
    }
    return owners;
}

std::vector<WindowOwner> X11WindowOwners::read(std::span<const xcb_window_t> windows) const {
    std::vector<WindowOwner> owners = readOwn(windows);
    // Per window still unknown: the windows of the current level beneath it.
    std::vector<std::pair<std::size_t, std::vector<xcb_window_t>>> unknown;
    for (std::size_t index = 0; index < owners.size(); ++index) {
        if (!isKnown(owners[index])) unknown.push_back({index, {windows[index]}});
    }
    for (int depth = 0; depth < frameDepth && !unknown.empty(); ++depth) {
        std::vector<xcb_window_t> parents;
        for (const auto& [index, level] : unknown) parents.insert(parents.end(), level.begin(), level.end());
        const auto levels = children(m_connection, parents);
        // The next level of each unknown window, then the owners found on it.
        std::size_t parent = 0;
        std::vector<xcb_window_t> flat;
        for (auto& [index, level] : unknown) {
            std::vector<xcb_window_t> next;
            for (std::size_t k = 0; k < level.size(); ++k, ++parent) {
                next.insert(next.end(), levels[parent].begin(), levels[parent].end());
            }
            level = std::move(next);
            flat.insert(flat.end(), level.begin(), level.end());
        }
        const std::vector<WindowOwner> found = readOwn(flat);
        std::vector<std::pair<std::size_t, std::vector<xcb_window_t>>> stillUnknown;
        auto first = found.begin();
        for (auto& [index, level] : unknown) {
            const auto last = first + std::ptrdiff_t(level.size());
            if (const auto hit = std::find_if(first, last, isKnown); hit != last) {
                owners[index] = *hit;
            } else if (!level.empty()) {
                stillUnknown.push_back({index, std::move(level)});
            }
            first = last;
        }
        unknown = std::move(stillUnknown);
    }
    return owners;
}

}  // namespace zoriva
