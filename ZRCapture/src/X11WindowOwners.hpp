// Who a top-level window and every window inside it belong to.
//
// A window manager's frame, a tabbing client's container or an embedding
// client can hold windows of other clients; capture decides on each of them,
// so every window down to `depth` levels beneath a top-level is read, not
// only the first one that names an owner.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "zoriva/capture/DeskWindow.hpp"

namespace zoriva {

struct WindowTree {
    std::vector<WindowOwner> owners;   // the top-level's own first, then those beneath it, level by level
    std::vector<xcb_window_t> inside;  // the windows beneath the top-level that were read

    // The owner other clients see for the top-level: its own when known, else
    // the first known one beneath it; none when nothing is known.
    WindowOwner owner() const;
};

class X11WindowOwners {
public:
    // Frames nest their client one to three levels down; an embedded window sits one more below.
    static constexpr int depth = 4;
    // Windows read beneath one top-level at most; the rest are not looked at.
    static constexpr std::size_t insideLimit = 256;

    explicit X11WindowOwners(xcb_connection_t* connection);

    // One tree per window, in order. A window that vanished reads as a tree with one unknown owner.
    std::vector<WindowTree> read(std::span<const xcb_window_t> windows) const;
    // Whether a change of `property` can change a window's owner.
    bool describesOwner(xcb_atom_t property) const;

    // The class of a WM_CLASS value ("instance\0class\0"); none when malformed.
    static std::optional<std::string> applicationID(std::span<const char> wmClass);

private:
    std::vector<WindowOwner> readOwn(std::span<const xcb_window_t> windows) const;
    std::optional<std::string> readClass(xcb_get_property_cookie_t cookie) const;
    std::optional<std::uint32_t> readProcess(xcb_get_property_cookie_t cookie) const;
    bool readNotification(xcb_get_property_cookie_t cookie) const;

    xcb_connection_t* m_connection;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    xcb_atom_t m_typeAtom = XCB_ATOM_NONE;
    xcb_atom_t m_notificationAtom = XCB_ATOM_NONE;
};

}  // namespace zoriva
