// Small geometry shared by the layouts, Lift and the Lens.
//
// A Rect holds its origin and size as exact doubles; nothing here rounds.
// Degenerate input (NaN, infinities, zero or negative sizes) is absorbed:
// every function documents what it gives back instead of failing.
#pragma once

#include <ostream>

#include "zoriva/core/api.hpp"

namespace zoriva::core::geometry {

struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
};

struct Size {
    double w = 0;
    double h = 0;

    bool operator==(const Size&) const = default;
};

// The whole of a display in its own normalised space.
inline constexpr Rect unit_rect{0, 0, 1, 1};

// Greater than zero and neither infinite nor NaN; subnormal positives count.
bool is_positive_finite(double value);

// `aspect` when it is positive finite, else 1.0 (square).
double sanitized_aspect(double aspect);
// w / h, or 1.0 when that quotient is not positive finite.
double sanitized_aspect(const Rect& rect);
double sanitized_aspect(const Size& size);

// True when x, y and w are finite, w > 0 and h is positive finite: the
// rectangle can serve as a frame to measure others against.
bool has_area(const Rect& rect);

// `rect` with a non-finite x or y replaced by 0 and a w or h that is not
// positive finite replaced by 0, so arithmetic on it never yields NaN.
Rect sanitized(const Rect& rect);

// The largest sub-rectangle of the normalised `src`, centred in it, that shows
// `target_aspect` on a display of `display_aspect` (both width / height).
// Gives `src` unchanged when it or `target_aspect` is degenerate.
Rect cover(const Rect& src, double display_aspect, double target_aspect);

std::ostream& operator<<(std::ostream& out, const Point& point);
std::ostream& operator<<(std::ostream& out, const Size& size);

}  // namespace zoriva::core::geometry
