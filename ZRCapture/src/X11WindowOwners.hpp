// Who a top-level window belongs to: its own WM_CLASS class and _NET_WM_PID,
// or, for a window manager's frame, those of the client inside it.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zoriva {

struct WindowOwner {
    std::optional<std::uint32_t> processID;
    std::optional<std::string> applicationID;
};

class X11WindowOwners {
public:
    explicit X11WindowOwners(xcb_connection_t* connection);

    // One owner per window, in order. A window that vanished reads as no owner.
    std::vector<WindowOwner> read(std::span<const xcb_window_t> windows) const;

    // The class of a WM_CLASS value ("instance\0class\0"); none when malformed.
    static std::optional<std::string> applicationID(std::span<const char> wmClass);

private:
    std::vector<WindowOwner> readOwn(std::span<const xcb_window_t> windows) const;

    xcb_connection_t* m_connection;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
};

}  // namespace zoriva
