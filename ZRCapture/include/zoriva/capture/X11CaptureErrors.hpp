// The failures the X11 capture backend reports, as platform errors of its own
// domain, and the codes in it that carry a meaning for the presenter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zoriva/capture/CaptureError.hpp"
#include "zoriva/capture/CaptureStopReason.hpp"

namespace zoriva::X11CaptureErrors {

inline constexpr std::string_view domain = "app.zoriva.capture.x11";

enum Code : std::int64_t {
    captureUnsupported = 1,  // no X display, a Wayland session, or Composite, DAMAGE, MIT-SHM or RENDER missing
    noDisplayList = 2,       // the monitors could not be read
    displayGone = 3,         // the captured monitor was unplugged or switched off
    serverGone = 4,          // the connection to the X server broke
    outOfResources = 5,      // the server refused a picture, a pixmap or a shared-memory segment
};

PlatformError error(Code code, std::string description);

// For captureStopReason: captureUnsupported reads as permissionDenied,
// noDisplayList and displayGone as displayUnavailable, serverGone as
// stoppedBySystem. No X11 stream is ever stopped by the user.
StreamErrorCodes streamErrorCodes();

}  // namespace zoriva::X11CaptureErrors
