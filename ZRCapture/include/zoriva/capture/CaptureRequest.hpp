// What one display stream should be.
#pragma once

#include <vector>

#include <cstdint>
#include <ostream>

#include "zoriva/foundation/DisplayID.hpp"
#include "zoriva/foundation/PixelSize.hpp"

namespace zoriva {

struct CaptureRequest {
    DisplayID display{};  // the key of everything in capture
    std::uint32_t cgDisplayID = 0;  // the platform display number to capture
    PixelSize pixelSize{};  // size of the capture buffer
    std::int64_t framesPerSecond = 0;
    bool showsCursor = true;  // draw the pointer into the captured picture
    // Platform display numbers of the never-share displays: where one of them
    // overlaps this display, its pixels are its own and are blacked out.
    std::vector<std::uint32_t> privateDisplays{};

    bool operator==(const CaptureRequest&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CaptureRequest& request);

}  // namespace zoriva
