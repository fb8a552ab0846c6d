// Lift: in Desk, the spotlit display comes forward into a large box and the
// other displays gather around it as context tiles, each on the side where it
// lies on the desk.
//
// Desk frames are desk points; boxes and placed tiles are canvas pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "zoriva/core/api.hpp"
#include "zoriva/core/layout.hpp"

namespace zoriva::core::lift {

enum class Side : std::uint8_t { Left, Right, Above, Below };

// One display other than the spotlit one.
struct Neighbour {
    std::size_t index = 0;  // position in the caller's part list
    Rect rect;              // desk frame, desk points
    Side side = Side::Left;

    bool operator==(const Neighbour&) const = default;
};

// A context tile placed on the canvas.
struct Placed {
    std::size_t index = 0;  // as in the neighbour
    Rect rect;              // canvas pixels
    Side side = Side::Left;

    bool operator==(const Placed&) const = default;
};

// Where `neighbour` lies relative to `spotlit` (both desk frames), by centre
// offsets relative to their mean sizes; an exact diagonal counts as Left/Right.
Side side(const Rect& spotlit, const Rect& neighbour);

// The box reserved for the lifted spotlight: the available area less a strip
// on each side that holds a neighbour. At least 1 x 1.
Rect box(const std::vector<Neighbour>& neighbours, const layout::LayoutMetrics& metrics);

// Context tiles around the lifted box `lifted` (canvas), each keeping its desk
// offset from `spotlit` (desk) scaled, 62 % of its cross size outside the box,
// clamped to the margins and `gap` apart along its strip. Results in side order
// Left, Right, Above, Below; within a side in strip order.
std::vector<Placed> context(const Rect& lifted, const Rect& spotlit,
                            const std::vector<Neighbour>& neighbours,
                            const layout::LayoutMetrics& metrics);

// Where a context tile's label goes so that the lifted box does not hide it.
LabelCorner label_corner(const Placed& placed, const Rect& lifted);

std::ostream& operator<<(std::ostream& out, Side side);
std::ostream& operator<<(std::ostream& out, const Neighbour& neighbour);
std::ostream& operator<<(std::ostream& out, const Placed& placed);

}  // namespace zoriva::core::lift
