/*
 * Computes the smallest screen size that is at least a floor size and reaches the right and bottom
 * edges of every non-empty shown rectangle. Edges are summed in 64 bits and the result is capped
 * at INT32_MAX. holds reports whether a rectangle lies wholly inside a size.
 */
#include "zoriva/host/ScreenGrowth.hpp"

#include <algorithm>

namespace zoriva::host {

namespace {

std::int64_t right(const PixelRect& rect) { return std::int64_t(rect.x) + rect.width; }
std::int64_t bottom(const PixelRect& rect) { return std::int64_t(rect.y) + rect.height; }

}  // namespace

ScreenSize screenSizeHolding(ScreenSize floor, std::span<const PixelRect> shown) {
    std::int64_t width = floor.width;
    std::int64_t height = floor.height;
    for (const PixelRect& rect : shown) {
        // Example: with a floor of 1920×1080 and a 1280×1024 rectangle at 1920,0, the result is
        // 3200×1080.
        if (rect.isEmpty()) continue;
        width = std::max(width, right(rect));
        height = std::max(height, bottom(rect));
    }
    constexpr std::int64_t largest = INT32_MAX;
    return {std::int32_t(std::min(width, largest)), std::int32_t(std::min(height, largest))};
}

bool holds(ScreenSize size, const PixelRect& rect) {
    // Negative origins never fit, even when the far edges do.
    return rect.x >= 0 && rect.y >= 0 && right(rect) <= size.width && bottom(rect) <= size.height;
}

std::ostream& operator<<(std::ostream& out, const ScreenSize& size) {
    return out << size.width << "x" << size.height;
}

}  // namespace zoriva::host
