// Whether the platform lets the application capture the screen. On X11 it is
// granted when the capture extensions are usable. Main thread only.
#pragma once

#include "zoriva/foundation/PermissionState.hpp"

namespace zoriva {

class CapturePermission {
public:
    virtual ~CapturePermission() = default;

    // Once the application has asked, a refusal reads as denied, else unknown.
    virtual PermissionState status() = 0;
    // Asks the platform for access; answers whether it was given.
    virtual bool request() = 0;
    // Shows the presenter where the platform grants access.
    virtual void openSystemSettings() = 0;
};

}  // namespace zoriva
