// Asks the server once, in one round trip, for every extension Zoriva uses
// and the version it agrees to.
#pragma once

#include <xcb/xcb.h>

#include "zoriva/x11/X11Extensions.hpp"

namespace zoriva::x11 {

X11Extensions probeExtensions(xcb_connection_t* connection);

}  // namespace zoriva::x11
