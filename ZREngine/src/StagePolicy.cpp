/*
 * Picks the display whose frame overlaps a rectangle most, passing the frames to largestOverlap in
 * the displays' own order and mapping the returned index back to its display. It returns none when
 * largestOverlap finds none.
 */
#include "zoriva/engine/StagePolicy.hpp"

#include "zoriva/foundation/LargestOverlap.hpp"

namespace zoriva {

std::optional<DisplayDescriptor> StagePolicy::displayHolding(
    const Rect& rect, const std::vector<DisplayDescriptor>& displays) {
    std::vector<Rect> frames;
    frames.reserve(displays.size());
    for (const DisplayDescriptor& display : displays) frames.push_back(display.frame);
    const auto holding = largestOverlap(rect, frames);
    if (!holding) return std::nullopt;
    return displays[*holding];
}

}  // namespace zoriva
