/*
 * Arranges a lifted view: a spotlit tile is shown enlarged in a box, and the tiles around it on
 * the desk are shrunk into strips along that box's four edges. side classifies each neighbour by
 * which edge of the spotlit tile its centre leans toward. box shrinks the canvas by one strip for
 * each side that has a neighbour. context places every strip's tiles at one shared scale, so that
 * each straddles the lifted box's edge and keeps its desk offset from the spotlit tile; within it,
 * strip_of orders a side's tiles, strip_scale sizes them, place positions each one and
 * remove_overlaps spaces them. label_corner and the stream operators only read the results.
 */
#include "zoriva/core/lift.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <limits>

#include "zoriva/core/geometry.hpp"

namespace zoriva::core::lift {

namespace {

// Only this much of the largest context tile across its strip must fit the
// strip; the rest may slide under the lifted box.
constexpr double OUTSIDE = 0.62;
// Together with OUTSIDE this sums to 1: a Left or Above tile starts OUTSIDE of its size before the
// lifted box's edge, and a Right or Below tile starts UNDER of its size inside it, so on every
// side the same share hangs out past the edge.
constexpr double UNDER = 0.38;
// A strip's share of the canvas across it.
constexpr double STRIP = 0.21;

double centre_x(const Rect& rect) {
    return rect.x + rect.w / 2;
}
double centre_y(const Rect& rect) {
    return rect.y + rect.h / 2;
}
// Left and Right strips run down the canvas, so for them the along axis is y and the across axis
// is x; every helper below switches axes on this.
bool is_horizontal(Side side) {
    return side == Side::Left || side == Side::Right;
}

// Which of the four sides have at least one neighbour; box uses it to decide where to reserve a
// strip.
struct Sides {
    bool left = false;
    bool right = false;
    bool above = false;
    bool below = false;
};

Sides occupied(const std::vector<Neighbour>& neighbours) {
    Sides sides;
    for (const Neighbour& neighbour : neighbours) {
        sides.left |= neighbour.side == Side::Left;
        sides.right |= neighbour.side == Side::Right;
        sides.above |= neighbour.side == Side::Above;
        sides.below |= neighbour.side == Side::Below;
    }
    return sides;
}

// The neighbours on `side`, sanitised, in strip order: along the strip first,
// then across it.
std::vector<Neighbour> strip_of(const std::vector<Neighbour>& neighbours, Side side) {
    std::vector<Neighbour> strip;
    for (const Neighbour& neighbour : neighbours) {
        if (neighbour.side == side) {
            // Each kept copy carries a sanitised rect, so sorting, scaling and placing all see the
            // same cleaned geometry; neighbours on other sides are dropped.
            strip.push_back({neighbour.index, geometry::sanitized(neighbour.rect), side});
        }
    }
    const bool horizontal = is_horizontal(side);
    // std::strong_order gives doubles a total order, NaN included, so the comparator stays a
    // strict weak ordering whatever the rects hold; stable_sort keeps input order for tiles at
    // identical positions. For a Left strip, tiles at y 40 and y 10 come out as y 10 then y 40,
    // with x deciding only between equal y.
    std::stable_sort(strip.begin(), strip.end(),
                     [horizontal](const Neighbour& a, const Neighbour& b) {
                         const auto along = horizontal ? std::strong_order(a.rect.y, b.rect.y)
                                                       : std::strong_order(a.rect.x, b.rect.x);
                         if (along != 0) {
                             return along < 0;
                         }
                         return (horizontal ? std::strong_order(a.rect.x, b.rect.x)
                                            : std::strong_order(a.rect.y, b.rect.y)) < 0;
                     });
    return strip;
}

// One scale for the whole strip, so tiles keep their relative desk sizes.
double strip_scale(const std::vector<Neighbour>& strip, double free, double cross_extent,
                   double main_room, double gap) {
    // Needs a non-empty strip, which context ensures by skipping empty ones. The largest
    // across-size and the summed along-size are both in desk units, so one scale bounds both
    // directions.
    const bool horizontal = is_horizontal(strip.front().side);
    double largest_cross = 0;
    double main_sum = 0;
    for (const Neighbour& neighbour : strip) {
        largest_cross = std::max(largest_cross, horizontal ? neighbour.rect.w : neighbour.rect.h);
        main_sum += horizontal ? neighbour.rect.h : neighbour.rect.w;
    }
    const auto k = static_cast<double>(strip.size());
    // Room across is the larger of the strip's fixed share of the canvas and the free space beside
    // the lifted box, less a gap, never under 1. Example: canvas width 1000, free 150, gap 8 gives
    // max(210, 142) - 8 = 202.
    const double cross_room = std::max(std::max(STRIP * cross_extent, free - gap) - gap, 1.0);
    const double main_left = std::max(main_room - gap * (k - 1), 1.0);
    // The widest tile only needs OUTSIDE of itself to fit across, while all tiles plus k-1 gaps
    // must fit along. Continuing: a largest width of 400 gives 202 / 248 ≈ 0.81; bounds height 580
    // and three tiles of summed height 900 give (580 - 16) / 900 ≈ 0.63, so the scale is 0.63.
    const double scale = std::min(cross_room / (OUTSIDE * largest_cross), main_left / main_sum);
    // Zero sizes make the quotients infinite and bad rects can make them NaN; the smallest
    // positive double keeps later multiplications finite and the tiles merely degenerate.
    return geometry::is_positive_finite(scale) ? scale : std::numeric_limits<double>::min();
}

// `value` clamped to [low, high], or `low` when that range is empty.
double clamp_or_low(double value, double low, double high) {
    // std::clamp requires high not below low; when a tile is longer than the bounds, this pins it
    // to the start edge instead.
    return high < low ? low : std::clamp(value, low, high);
}

// A neighbour's tile at `scale`, straddling the edge of `held` on `side` and
// keeping its scaled desk offset from `spot` along the strip, inside `bounds`.
Rect place(const Rect& frame, Side side, double scale, const Rect& held, const Rect& spot,
           const Rect& bounds) {
    const double w = frame.w * scale;
    const double h = frame.h * scale;
    if (is_horizontal(side)) {
        // A Left tile spans from 0.62w left of the box's left edge to 0.38w inside it; a Right
        // tile mirrors that on the right edge. The across position is not clamped to the bounds.
        const double x = side == Side::Left ? held.x - OUTSIDE * w : held.x + held.w - UNDER * w;
        // The tile's centre sits at the box's centre plus the scaled desk distance between the
        // neighbour's centre and the spotlit tile's. Example: held centre y 300, scale 0.5,
        // neighbour centre 500, spotlit centre 400 and h 100 give a centre at 350 and y = 300
        // before clamping.
        const double y = centre_y(held) + scale * (centre_y(frame) - centre_y(spot)) - h / 2;
        return {x, clamp_or_low(y, bounds.y, bounds.y + bounds.h - h), w, h};
    }
    // Above and Below apply the same rules on the vertical axis.
    const double y = side == Side::Above ? held.y - OUTSIDE * h : held.y + held.h - UNDER * h;
    const double x = centre_x(held) + scale * (centre_x(frame) - centre_x(spot)) - w / 2;
    return {clamp_or_low(x, bounds.x, bounds.x + bounds.w - w), y, w, h};
}

// Starts along the strip, pushed apart to `gap` and then back inside `limit`.
void remove_overlaps(std::vector<Rect>& rects, bool horizontal, double gap, double limit) {
    // start returns a reference, so both passes move the tile's along coordinate in place; length
    // is only read.
    const auto start = [horizontal](Rect& rect) -> double& { return horizontal ? rect.y : rect.x; };
    const auto length = [horizontal](const Rect& rect) { return horizontal ? rect.h : rect.w; };
    // Forward pass: each tile starts no earlier than the previous one's end plus gap, so overlaps
    // are resolved by pushing later tiles onward. This relies on rects already being in strip
    // order.
    for (std::size_t i = 1; i < rects.size(); ++i) {
        start(rects[i]) =
            std::max(start(rects[i]), start(rects[i - 1]) + length(rects[i - 1]) + gap);
    }
    // Backward pass: from the last tile, any tile that overruns limit is pulled back, and limit
    // becomes its start minus gap, so earlier tiles make way in turn. Example: starts 4 and 6,
    // lengths 8, gap 2, limit 20: the forward pass moves the second tile to 14, it ends at 22 and
    // is pulled to 12, and the first must then end by 10, so it moves to 2.
    for (auto rect = rects.rbegin(); rect != rects.rend(); ++rect) {
        if (start(*rect) + length(*rect) > limit) {
            start(*rect) = limit - length(*rect);
        }
        limit = start(*rect) - gap;
    }
}

}  // namespace

// Centre offsets are divided by the mean of the two sizes on each axis, so distance is judged in
// shared half-sizes. Example: spotlit {0,0,100,100} and neighbour {150,20,100,100} give dx 1.5 and
// dy 0.2, so Right. Equal magnitudes, coincident centres included, go to Left or Right.
Side side(const Rect& spotlit, const Rect& neighbour) {
    const double dx = (centre_x(neighbour) - centre_x(spotlit)) / ((spotlit.w + neighbour.w) / 2);
    const double dy = (centre_y(neighbour) - centre_y(spotlit)) / ((spotlit.h + neighbour.h) / 2);
    if (std::abs(dx) >= std::abs(dy)) {
        return dx >= 0 ? Side::Right : Side::Left;
    }
    return dy < 0 ? Side::Above : Side::Below;
}

// Shrinks the area inside the margins by a STRIP share of the canvas plus one gap on each side
// that has a neighbour; width and height never fall below 1. Example: canvas 1000×600, margin 10,
// gap 8, neighbours Left and Below: x = 10 + 218 = 228, y = 10, w = 1000 - 10 - 228 = 762, h = 600
// - 10 - 134 - 10 = 446.
Rect box(const std::vector<Neighbour>& neighbours, const layout::LayoutMetrics& metrics) {
    const Sides sides = occupied(neighbours);
    const double across = STRIP * metrics.canvas_width + metrics.gap;
    const double down = STRIP * metrics.canvas_height + metrics.gap;
    const double x = metrics.margin + (sides.left ? across : 0);
    const double y = metrics.margin + (sides.above ? down : 0);
    const double right = sides.right ? across : 0;
    const double bottom = sides.below ? down : 0;
    return {x, y, std::max(metrics.canvas_width - metrics.margin - right - x, 1.0),
            std::max(metrics.canvas_height - metrics.margin - bottom - y, 1.0)};
}

// Results come grouped by side in Left, Right, Above, Below order, and in strip order within a
// side; each carries the index of the neighbour it came from.
std::vector<Placed> context(const Rect& lifted, const Rect& spotlit,
                            const std::vector<Neighbour>& neighbours,
                            const layout::LayoutMetrics& metrics) {
    const Rect held = geometry::sanitized(lifted);
    const Rect spot = geometry::sanitized(spotlit);
    const Rect bounds = metrics.available();
    const double gap = metrics.gap;
    // Free room between the lifted box and the bounds on each side, in the loop's side order. It
    // is indexed by the Side value, so it follows that enum's numbering, which operator<< also
    // relies on.
    const std::array<double, 4> free{held.x - bounds.x, bounds.x + bounds.w - (held.x + held.w),
                                     held.y - bounds.y, bounds.y + bounds.h - (held.y + held.h)};

    std::vector<Placed> placed;
    placed.reserve(neighbours.size());
    for (const Side side : {Side::Left, Side::Right, Side::Above, Side::Below}) {
        const std::vector<Neighbour> strip = strip_of(neighbours, side);
        if (strip.empty()) {
            continue;
        }
        const bool horizontal = is_horizontal(side);
        // The across extent is the canvas size and the along room is the bounds size, each taken
        // on the strip's own axis.
        const double s = strip_scale(strip, free[static_cast<std::size_t>(side)],
                                     horizontal ? metrics.canvas_width : metrics.canvas_height,
                                     horizontal ? bounds.h : bounds.w, gap);
        std::vector<Rect> rects;
        rects.reserve(strip.size());
        for (const Neighbour& neighbour : strip) {
            rects.push_back(place(neighbour.rect, side, s, held, spot, bounds));
        }
        // Desk offsets alone can put tiles on top of each other, so spacing runs after placing;
        // the limit is the bounds' far edge along the strip.
        remove_overlaps(rects, horizontal, gap,
                        horizontal ? bounds.y + bounds.h : bounds.x + bounds.w);
        // rects stays index-aligned with strip because remove_overlaps moves tiles without
        // reordering them.
        for (std::size_t i = 0; i < strip.size(); ++i) {
            placed.push_back({strip[i].index, rects[i], side});
        }
    }
    return placed;
}

// Left and Above tiles label the top-left corner and Right tiles the top-right. A Below tile takes
// the bottom corner on the side of the lifted box's centre where its own centre lies, BottomLeft
// on a tie.
LabelCorner label_corner(const Placed& placed, const Rect& lifted) {
    switch (placed.side) {
        case Side::Left:
        case Side::Above:
            return LabelCorner::TopLeft;
        case Side::Right:
            return LabelCorner::TopRight;
        case Side::Below:
            break;
    }
    return centre_x(placed.rect) > centre_x(lifted) ? LabelCorner::BottomRight
                                                    : LabelCorner::BottomLeft;
}

std::ostream& operator<<(std::ostream& out, Side side) {
    constexpr std::array names{"Left", "Right", "Above", "Below"};
    const auto index = static_cast<std::size_t>(side);
    // An out-of-range Side value prints '?' instead of reading past the array.
    return out << (index < names.size() ? names[index] : "?");
}

std::ostream& operator<<(std::ostream& out, const Neighbour& neighbour) {
    return out << "Neighbour(#" << neighbour.index << " " << neighbour.rect << " " << neighbour.side
               << ")";
}

std::ostream& operator<<(std::ostream& out, const Placed& placed) {
    return out << "Placed(#" << placed.index << " " << placed.rect << " " << placed.side << ")";
}

}  // namespace zoriva::core::lift
