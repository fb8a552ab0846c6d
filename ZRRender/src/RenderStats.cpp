/*
 * Formats the GPU and CPU times, printed with an "s" unit, and the surface tile count as one line.
 */
#include "zoriva/render/RenderStats.hpp"

namespace zoriva {

std::ostream& operator<<(std::ostream& out, const RenderStats& stats) {
    return out << "RenderStats(gpu " << stats.gpuTime << " s, cpu " << stats.cpuTime << " s, "
               << stats.surfaceTiles << " surface tiles)";
}

}  // namespace zoriva
