/*
 * Prints a CaptureStats as one line of its counters, measured rate, last frame time and current
 * size, with OrNone writing the optional fields.
 */
#include "zoriva/capture/CaptureStats.hpp"

#include "zoriva/foundation/OrNone.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const CaptureStats& stats) {
    return out << "CaptureStats(delivered " << stats.delivered << ", idle " << stats.idle
               << ", blank " << stats.blank << ", discarded " << stats.discarded << ", "
               << stats.measuredFPS << " fps, last " << OrNone{stats.lastFrameTime} << ", size "
               << OrNone{stats.currentSize} << ")";
}

}  // namespace zoriva
