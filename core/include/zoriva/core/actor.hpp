// One tile on its way to where the arrangement wants it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "zoriva/core/spring.hpp"
#include "zoriva/core/target.hpp"

namespace zoriva::core::animation {

// An actor at one instant.
struct Pose {
    Rect dst;  // canvas pixels
    Rect src;  // normalised 0...1 of the display
    double opacity = 1.0;
    double shadow = 0;
    bool settled = true;

    bool operator==(const Pose&) const = default;
};

// Canvas pixels that one desk point of the display covers when `src` of a
// display framed at `desk_frame` is drawn into `dst`; 0 unless positive and finite.
double density(const Rect& dst, const Rect& src, const Rect& desk_frame);

// The deepest a tile can be: the lifted tile.
inline constexpr std::uint8_t max_depth = 2;

struct Actor {
    // Identity and presentation, copied from the latest target. A tile is the
    // same tile across refreshes when `display` and `ghost` match.
    std::string display;
    bool ghost = false;
    std::string name;
    std::uint32_t number = 0;
    std::uint32_t color_index = 0;
    Rect desk_frame;  // desk points
    double scale = 1.0;
    bool lifted = false;
    TileRole role = TileRole::Primary;
    TileKind kind = TileKind::Live;
    LabelCorner label_corner = LabelCorner::TopLeft;

    SpringRect dst;  // canvas pixels
    SpringRect src;  // normalised
    Spring opacity;  // 0...1
    Spring shadow;   // shadow alpha
    // Capture density held over from before the latest motion.
    double held_density = 0;
    // No target any more; fading out where it stopped.
    bool leaving = false;
    // Was lifted and is flying back to its place in the desk.
    bool raised = false;

    // A new tile, resting at its target (it never flies in); with `fade` it
    // fades in over `response` seconds from `now`, else it is fully opaque at once.
    static Actor enter(const Target& target, bool fade, double response, double now);

    // The four springs' values at `now`; `settled` as is_settled(now).
    Pose pose(double now) const;
    bool is_settled(double now) const;
    // A leaving tile whose fade-out has finished: no longer drawn or captured.
    bool faded_out(double now) const;
    // Drawing order, back to front by ascending depth: 2 for the lifted tile,
    // 1 while a raised tile's destination is still moving at `now`, else 0.
    std::uint8_t depth(double now) const;
    // Canvas pixels per desk point the capture must serve at `now`: a leaving
    // tile keeps its held density; a moving tile asks for the larger of where
    // it rests and where it came from, so shrinking never blurs mid-flight.
    double capture_density(double now) const;

    bool operator==(const Actor&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Pose& pose);
std::ostream& operator<<(std::ostream& out, const Actor& actor);

}  // namespace zoriva::core::animation
