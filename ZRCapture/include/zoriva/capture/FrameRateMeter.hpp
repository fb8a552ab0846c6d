// Host times of the most recent frames, to measure the delivered rate over a
// trailing two-second window. Holds 512 times, so it reads correctly up to
// 256 frames per second and saturates above.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

namespace zoriva {

struct FrameRateMeter {
    static constexpr std::size_t capacity = 512;
    static constexpr double window = 2;  // seconds

    std::vector<double> times{};  // a ring of at most `capacity` times
    std::int64_t next = 0;        // the ring position to overwrite next

    // Reserves room for `capacity` times, so recording never allocates.
    FrameRateMeter();

    void record(double time);
    // Times t with now - window < t <= now, per second.
    double rate(double now) const;
};

std::ostream& operator<<(std::ostream& out, const FrameRateMeter& meter);

}  // namespace zoriva
