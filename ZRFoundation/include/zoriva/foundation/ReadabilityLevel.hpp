// How well 13 pt text on a display reaches viewers, judged by stream pixels
// per source point.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "zoriva/foundation/RawValue.hpp"

namespace zoriva {

enum class ReadabilityLevel : std::uint8_t { crisp, readable, headlinesOnly, shapeOnly };

template <>
struct RawValues<ReadabilityLevel> {
    static constexpr std::array<std::string_view, 4> texts{"crisp", "readable", "headlinesOnly",
                                                           "shapeOnly"};
};

// Floors in stream pixels per source point; each level starts at its floor.
namespace readability {
inline constexpr double crispFloor = 1.0;
inline constexpr double readingFloor = 0.75;
inline constexpr double headlinesFloor = 0.5;
}  // namespace readability

// The level for `pxPerPt` stream pixels per source point; NaN gives shapeOnly.
constexpr ReadabilityLevel readabilityLevel(double pxPerPt) {
    if (pxPerPt >= readability::crispFloor) return ReadabilityLevel::crisp;
    if (pxPerPt >= readability::readingFloor) return ReadabilityLevel::readable;
    if (pxPerPt >= readability::headlinesFloor) return ReadabilityLevel::headlinesOnly;
    return ReadabilityLevel::shapeOnly;
}

}  // namespace zoriva
