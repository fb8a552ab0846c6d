// Negotiates the capture extensions on one connection (XFIXES and DAMAGE
// refuse requests until a client has told its version) and reports what
// the server offers.
#pragma once

#include <xcb/xcb.h>

#include "zoriva/capture/CaptureSupport.hpp"

namespace zoriva {

CaptureExtensions negotiateCaptureExtensions(xcb_connection_t* connection);

// The environment of this process, with the X display `displayName` (none:
// $DISPLAY) probed.
CaptureEnvironment probeCaptureEnvironment(const char* displayName);

}  // namespace zoriva
