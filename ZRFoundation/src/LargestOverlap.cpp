#include "zoriva/foundation/LargestOverlap.hpp"

namespace zoriva {

std::optional<std::size_t> largestOverlap(const Rect& rect, std::span<const Rect> frames) {
    std::optional<std::size_t> best;
    double bestArea = 0;
    for (std::size_t index = 0; index < frames.size(); ++index) {
        const auto overlap = frames[index].intersection(rect);
        // Strictly larger, so the earlier frame keeps a tie.
        if (const double area = overlap ? overlap->area() : 0; area > bestArea) {
            best = index;
            bestArea = area;
        }
    }
    return best;
}

}  // namespace zoriva
