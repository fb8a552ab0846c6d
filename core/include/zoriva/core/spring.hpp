// Critically damped springs evaluated in closed form from the time of their
// last aim: asking for a value never changes a spring, so any instant can be
// asked for, in any order, as often as wanted.
//
// Times are seconds on the core's clock; responses are seconds; values,
// targets and settle thresholds are in the spring's own unit (canvas pixels,
// normalised source units, or opacity 0...1).
#pragma once

#include <ostream>

#include "zoriva/core/api.hpp"

namespace zoriva::core::animation {

// One animated number. Its displacement from `target` at time t is
// d = (a + b·τ)·e^(−omega·τ) with τ = max(t − t0, 0); it is moving while
// |d| > epsilon, and a NaN displacement counts as settled.
struct Spring {
    double target = 0;
    double start = 0;    // the value at and before t0
    double a = 0;        // displacement from target at t0 (start − target)
    double b = 0;        // the displacement's linear coefficient, per second
    double omega = 0;    // angular frequency, radians per second
    double t0 = 0;       // time of the last aim
    double epsilon = 0;  // settle threshold

    // A spring resting at `value`: target and start equal it, all else 0.
    static Spring at_rest(double value);

    // Re-aims at `new_target` with the given response time, starting from the
    // value at `now` and keeping only the velocity that already points toward
    // the new target (at most omega times the distance), so the motion never
    // crosses the target. A non-finite `new_target` leaves the spring as it is;
    // a motion whose coefficients are not finite becomes rest at `new_target`.
    void aim(double new_target, double response, double settle_epsilon, double now);

    double value(double now) const;
    // Units per second; 0 once settled.
    double velocity(double now) const;
    bool settled(double now) const;

    bool operator==(const Spring&) const = default;
};

// Four springs, one per field of a Rect, in the Rect's own space.
struct SpringRect {
    Spring x;
    Spring y;
    Spring w;
    Spring h;

    static SpringRect at_rest(const Rect& rect);

    Rect value(double now) const;
    // Where the four springs are going.
    Rect target() const;
    // True when none of the four is moving.
    bool is_settled(double now) const;

    bool operator==(const SpringRect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Spring& spring);
std::ostream& operator<<(std::ostream& out, const SpringRect& rect);

}  // namespace zoriva::core::animation
