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

#include "zoriva/foundation/PixelRect.hpp"

namespace zoriva::x11::testing {

struct DeskWindow {
    xcb_window_t window = XCB_NONE;  // the root's child
    xcb_window_t client = XCB_NONE;  // the window holding WM_CLASS; `window` when none inside does
    std::string wmClass{};           // the class half of the client's WM_CLASS
    std::string title{};             // the client's _NET_WM_NAME, else WM_NAME
    PixelRect frame{};                // `window`, border included
    PixelRect area{};                 // `client`'s inside
    bool viewable = false;
    bool overrideRedirect = false;
};

std::vector<DeskWindow> deskWindows(xcb_connection_t* connection, xcb_window_t root);

std::ostream& operator<<(std::ostream& out, const DeskWindow& window);

}  // namespace zoriva::x11::testing
