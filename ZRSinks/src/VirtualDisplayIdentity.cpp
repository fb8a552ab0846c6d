/*
 * Derives a virtual display's serial number and its physical size in millimetres from its canvas
 * in pixels.
 */
#include "zoriva/sinks/VirtualDisplayIdentity.hpp"

#include <cmath>

namespace zoriva::VirtualDisplayIdentity {

namespace {

constexpr double millimetresPerPixel = 25.4 / 92;

}  // namespace

std::uint32_t serialNumber(PixelSize canvas) {
    const auto width = static_cast<std::uint32_t>(canvas.width);
    const auto height = static_cast<std::uint32_t>(canvas.height);
    // Width goes in bits 16–30 and height in bits 0–15, so 1280x720 gives 0x050002D0; bit 31 is
    // always clear.
    return ((width << 16) & 0x7FFFFFFF) | (height & 0xFFFF);
}

Size physicalSize(PixelSize canvas) {
    return {std::round(double(canvas.width) * millimetresPerPixel),
            std::round(double(canvas.height) * millimetresPerPixel)};
}

}  // namespace zoriva::VirtualDisplayIdentity
