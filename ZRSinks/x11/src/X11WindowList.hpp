// The windows on screen as the stray-window check reads them: the viewable
// children of the root, front to back, each with the class and process of
// the application behind it (a window manager's frame answers for the
// client inside it). Override-redirect windows (menus, tooltips, covers)
// are not ordinary application windows: their layer is 1, every other's 0.
#pragma once

#include <vector>

#include "zoriva/sinks/DisplayParking.hpp"
#include "zoriva/x11/X11Connection.hpp"

namespace zoriva {

// Windows that vanish while they are read are left out.
std::vector<DisplayParking::WindowRecord> readWindowList(x11::X11Connection& connection);

}  // namespace zoriva
