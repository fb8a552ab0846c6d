/*
 * Plans a chain of downscale passes that halves each axis while the remainder is at least 2:1 and
 * then ends on the target, plus a helper that scales a rectangle out to every pixel it touches.
 */
#include "zoriva/capture/DownscaleChain.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zoriva::DownscaleChain {

namespace {

// Halvings while the rest is 2:1 or more, then the target itself.
std::vector<std::int64_t> axisPasses(std::int64_t source, std::int64_t target) {
    std::vector<std::int64_t> sizes;
    std::int64_t current = source;
    while (current >= 2 * target) {
        // Halves rounding up: 1000 toward 200 gives 500 then 250, and 200 is appended, for 500,
        // 250, 200.
        current = (current + 1) / 2;
        sizes.push_back(current);
    }
    if (sizes.empty() || sizes.back() != target) sizes.push_back(target);
    return sizes;
}

}  // namespace

std::vector<PixelSize> passes(PixelSize source, PixelSize target) {
    // Sizes below 1 are raised to 1, since a target of 0 would make current >= 0 hold forever.
    const auto widths = axisPasses(std::max<std::int64_t>(source.width, 1), std::max<std::int64_t>(target.width, 1));
    const auto heights =
        axisPasses(std::max<std::int64_t>(source.height, 1), std::max<std::int64_t>(target.height, 1));
    const std::size_t count = std::max(widths.size(), heights.size());
    std::vector<PixelSize> sizes;
    sizes.reserve(count);
    for (std::size_t pass = 0; pass < count; ++pass) {
        // A shorter axis repeats its last size: widths 500, 250, 200 with heights 400, 200, 100
        // give 500x400, 250x200, 200x100.
        sizes.push_back({widths[std::min(pass, widths.size() - 1)], heights[std::min(pass, heights.size() - 1)]});
    }
    return sizes;
}

PixelRect scaleToEnclosingRect(const PixelRect& rect, double scaleX, double scaleY) {
    const double left = std::floor(rect.x * scaleX);
    const double top = std::floor(rect.y * scaleY);
    const double right = std::ceil((double(rect.x) + rect.width) * scaleX);
    const double bottom = std::ceil((double(rect.y) + rect.height) * scaleY);
    return {std::int32_t(left), std::int32_t(top), std::int32_t(right - left), std::int32_t(bottom - top)};
}

}  // namespace zoriva::DownscaleChain
