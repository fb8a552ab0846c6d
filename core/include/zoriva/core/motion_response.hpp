// How each motion reason looks on screen: its response time, whether it
// animates at all, and the thresholds below which a spring counts as arrived.
#pragma once

#include "zoriva/core/target.hpp"

namespace zoriva::core::animation {

// Response time of a reason, seconds: Cut 0, Move 0.45, Change 0.55,
// Enter 0.35, Reframe 0.45. The Stage times its landing pulse with it too.
double response(Motion reason);

// False only for Cut, which jumps every tile to its target.
bool animates(Motion reason);

// Radians per second for a response time in seconds: 2π / max(response, 0.001);
// a NaN response counts as 0.001.
double angular_frequency(double response);

// Settle thresholds: destination springs in canvas pixels, opacity and shadow
// in alpha. Source springs settle at half a canvas pixel in source units.
inline constexpr double dst_epsilon = 0.5;
inline constexpr double fade_epsilon = 0.002;

}  // namespace zoriva::core::animation
