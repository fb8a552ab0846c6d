// Counters of one display's stream, as the interface and the engine read them.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>

#include "zoriva/foundation/PixelSize.hpp"

namespace zoriva {

struct CaptureStats {
    std::uint64_t delivered = 0;  // complete frames published
    std::uint64_t idle = 0;       // samples with nothing changed on screen
    std::uint64_t blank = 0;
    std::uint64_t discarded = 0;  // unusable samples
    double measuredFPS = 0;       // delivered frames per second over the last 2 seconds
    std::optional<double> lastFrameTime{};  // host time of the latest delivered frame
    std::optional<PixelSize> currentSize{};

    bool operator==(const CaptureStats&) const = default;
};

std::ostream& operator<<(std::ostream& out, const CaptureStats& stats);

}  // namespace zoriva
