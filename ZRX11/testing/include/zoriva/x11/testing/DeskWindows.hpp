// The windows on a desk as a person would point at them: every top-level
// child of the root, bottom to top, with the application window it holds.
// Under a reparenting window manager a top-level is a frame and the
// application's window is inside it; without one they are the same window.
//
//   for (const DeskWindow& window : deskWindows(desk.connection(), desk.root())) {
//       if (window.wmClass == "zoriva" && window.viewable) ...
//   }
//
// Windows that vanish while they are read are left out.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <xcb/xcb.h>

namespace zoriva::x11::testing {

// Root-window pixels; contains its left and top edges, not its right and bottom ones.
struct DeskRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool contains(std::int32_t px, std::int32_t py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
    // The common part; empty (0 x 0) when they do not meet.
    DeskRect intersection(const DeskRect& other) const;
    bool empty() const { return width <= 0 || height <= 0; }

    bool operator==(const DeskRect&) const = default;
};

struct DeskWindow {
    xcb_window_t window = XCB_NONE;  // the root's child
    xcb_window_t client = XCB_NONE;  // the window holding WM_CLASS; `window` when none inside does
    std::string wmClass{};           // the class half of the client's WM_CLASS
    std::string title{};             // the client's _NET_WM_NAME, else WM_NAME
    DeskRect frame{};                // `window`, border included
    DeskRect area{};                 // `client`'s inside
    bool viewable = false;
    bool overrideRedirect = false;
};

std::vector<DeskWindow> deskWindows(xcb_connection_t* connection, xcb_window_t root);

std::ostream& operator<<(std::ostream& out, const DeskRect& rect);
std::ostream& operator<<(std::ostream& out, const DeskWindow& window);

}  // namespace zoriva::x11::testing
