// What one display stream should be.
#pragma once

#include <cstdint>
#include <ostream>

#include "zoriva/foundation/DisplayID.hpp"
#include "zoriva/foundation/PixelSize.hpp"

namespace zoriva {

struct CaptureRequest {
    DisplayID display{};            // the key of everything in capture
    std::uint32_t cgDisplayID = 0;  // the platform display number to capture
    PixelSize pixelSize{};          // the capture buffer
    std::int64_t framesPerSecond = 0;
    bool showsCursor = false;       // draw the pointer into the picture

    bool operator==(const CaptureRequest&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CaptureRequest& request);

}  // namespace zoriva
