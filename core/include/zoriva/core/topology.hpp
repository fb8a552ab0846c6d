// The desk as the platform reports it, cleaned into the Stage's desk order.
#pragma once

#include <compare>
#include <string_view>
#include <vector>

#include "zoriva/core/api.hpp"

namespace zoriva::core::topology {

// At most this many displays are connected at once; the rest count as absent.
inline constexpr std::size_t max_screens = 16;
// Coordinates beyond this many desk points cannot come from a real desk.
inline constexpr double max_coordinate = 10'000'000.0;

// True when the frame is finite, at least 1 x 1 and within max_coordinate.
bool is_usable(const Display& display);

// True when the bytes are well-formed UTF-8: no stray or missing continuation
// bytes, overlong forms, surrogates or values beyond U+10FFFF. Ids that are
// not cannot be written into the saved state, so the Stage refuses them.
bool is_utf8(std::string_view text);

// The part of an id that monitors the platform cannot tell apart share: the id
// up to its first '@' (after which the platform names the port of a monitor
// that reports no serial number or has a twin on the desk) or '#' (how twins
// were numbered before), else the whole id.
std::string_view family(std::string_view id);

// The display with a safe scale: positive finite values clamped to 0.25...16,
// anything else 1.0.
Display tidy(Display display);

// IEEE-754 total order: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
std::strong_ordering total_order(double a, double b);

// Desk order: left edge, then top edge (both in total order), then id bytewise.
bool desk_order(const Rect& a_frame, std::string_view a_id, const Rect& b_frame,
                std::string_view b_id);

// A total order on displays (frame, scale, name, main first, built-in first);
// NaN and signed zeros order consistently.
std::strong_ordering full_order(const Display& a, const Display& b);

// Usable, with a UTF-8 id, tidied, one per id, at most max_screens, in desk
// order (left edge, then top edge, then id), with exactly one main display.
std::vector<Display> sanitize(std::vector<Display> displays);

}  // namespace zoriva::core::topology
