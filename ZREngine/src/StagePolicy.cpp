#include "zoriva/engine/StagePolicy.hpp"

namespace zoriva {

std::optional<DisplayDescriptor> StagePolicy::displayHolding(
    const Rect& rect, const std::vector<DisplayDescriptor>& displays) {
    const DisplayDescriptor* best = nullptr;
    double bestArea = 0;
    for (const DisplayDescriptor& display : displays) {
        const auto overlap = display.frame.intersection(rect);
        if (!overlap) continue;
        // Strictly larger, so the earlier display keeps a tie.
        if (const double area = overlap->area(); area > bestArea) {
            best = &display;
            bestArea = area;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

}  // namespace zoriva
