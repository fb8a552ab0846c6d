// Reads RandR's current state from the server in two pipelined round trips
// (no output polling: GetScreenResourcesCurrent). Safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "zoriva/topology/RandrState.hpp"
#include "zoriva/x11/X11Connection.hpp"

namespace zoriva {

// None when the screen resources cannot be read. An output or CRTC that
// vanished between the two round trips is left out with a line in `problems`.
std::optional<RandrState> readRandrState(x11::X11Connection& connection, std::vector<std::string>& problems);

}  // namespace zoriva
