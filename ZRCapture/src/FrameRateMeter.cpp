/*
 * Keeps the latest capacity frame times in a ring buffer and reports the rate as the count inside
 * the trailing window divided by the window length.
 */
#include "zoriva/capture/FrameRateMeter.hpp"

#include <algorithm>

namespace zoriva {

FrameRateMeter::FrameRateMeter() { times.reserve(capacity); }

void FrameRateMeter::record(double time) {
    if (times.size() < capacity) {
        times.push_back(time);
    } else {
        times[std::size_t(next)] = time;
    }
    next = (next + 1) % std::int64_t(capacity);
}

double FrameRateMeter::rate(double now) const {
    const auto inWindow = std::count_if(times.begin(), times.end(), [now](double t) {
        // Times after now are not counted, and since only capacity times are kept, the rate cannot
        // exceed capacity divided by window.
        return now - window < t && t <= now;
    });
    return double(inWindow) / window;
}

std::ostream& operator<<(std::ostream& out, const FrameRateMeter& meter) {
    return out << "FrameRateMeter(" << meter.times.size() << " times, next " << meter.next << ")";
}

}  // namespace zoriva
