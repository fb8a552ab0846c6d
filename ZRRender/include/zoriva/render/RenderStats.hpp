// What the last frames of a compositor cost.
#pragma once

#include <cstdint>
#include <ostream>

namespace zoriva {

struct RenderStats {
    double gpuTime = 0;  // seconds the GPU spent on the last completed frame
    double cpuTime = 0;  // seconds the last render spent recording, from entry to submission
    std::int64_t surfaceTiles = 0;  // captured surfaces the last completed frame read

    bool operator==(const RenderStats&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RenderStats& stats);

}  // namespace zoriva
