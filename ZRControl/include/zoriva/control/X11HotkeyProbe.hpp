// The hotkeys section of `zoriva --diagnose`: registers the default bindings
// on the connection as the running application would, reads which of them
// work and which another client holds, and releases every grab before it
// returns. The connection is one no event router serves, such as the
// diagnostic command's own.
#pragma once

#include <vector>

#include "zoriva/control/HotkeyStatus.hpp"
#include "zoriva/x11/X11Connection.hpp"

namespace zoriva {

std::vector<HotkeyStatus> probeDefaultHotkeys(x11::X11Connection& connection);

}  // namespace zoriva
