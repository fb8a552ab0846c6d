// One sample as a backend hands it to its stream's receiver, already read
// into plain values.
#pragma once

#include <memory>
#include <optional>
#include <ostream>

#include "zoriva/capture/FrameInfo.hpp"
#include "zoriva/foundation/Surface.hpp"

namespace zoriva {

struct CaptureSample {
    FrameInfo info{};
    std::shared_ptr<Surface> surface{};  // none when the sample has no image buffer or surface
    // The presentation time in seconds of the host clock; none when it is
    // not numeric or cannot be converted to that clock.
    std::optional<double> presentationSeconds{};
};

std::ostream& operator<<(std::ostream& out, const CaptureSample& sample);

}  // namespace zoriva
