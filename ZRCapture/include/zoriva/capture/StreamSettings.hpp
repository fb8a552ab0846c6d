// What one display stream is configured with, from its request.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "zoriva/capture/CaptureRequest.hpp"
#include "zoriva/foundation/PixelSize.hpp"

namespace zoriva {

struct StreamSettings {
    PixelSize size{};              // each side clamped into 2 ... 16384
    double minimumFrameInterval = 0;  // seconds: 1 / the rate clamped into 1 ... 240
    std::int64_t queueDepth = 3;   // surfaces the stream keeps ready for new frames
    bool showsCursor = true;
    std::string name{};            // "Zoriva " and the display identity

    static StreamSettings configuration(const CaptureRequest& request);
    // The label of the thread that delivers a display's frames.
    static std::string queueLabel(std::uint32_t cgDisplayID);

    bool operator==(const StreamSettings&) const = default;
};

std::ostream& operator<<(std::ostream& out, const StreamSettings& settings);

}  // namespace zoriva
