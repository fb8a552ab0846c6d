// Comparisons of rectangles to a tolerance, readable on failure.
#pragma once

#include <gmock/gmock.h>

#include <cmath>

#include "zoriva/core/api.hpp"

namespace zoriva::core {

// Tolerance for values that should match exactly but may differ by floating-point rounding.
inline constexpr double EXACT = 1e-9;

// Matches when each of x, y, w and h is within tolerance of expected; failures print expected.
MATCHER_P2(RectNear, expected, tolerance, ::testing::PrintToString(expected)) {
    return std::abs(arg.x - expected.x) <= tolerance && std::abs(arg.y - expected.y) <= tolerance &&
           std::abs(arg.w - expected.w) <= tolerance && std::abs(arg.h - expected.h) <= tolerance;
}

MATCHER(IsFiniteRect, "has only finite fields") {
    return std::isfinite(arg.x) && std::isfinite(arg.y) && std::isfinite(arg.w) &&
           std::isfinite(arg.h);
}

}  // namespace zoriva::core
