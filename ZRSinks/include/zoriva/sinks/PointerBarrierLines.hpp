// Where the pointer barriers around the virtual display's region go: one
// line on each edge, letting the pointer out but not in, each reaching past
// the region's corners.
//
// The reach is there because the X server misjudges where a diagonal move
// crosses a barrier: it mirrors the crossing point along the barrier by the
// move's own length, so a move into a corner-parked region, which can only
// come diagonally through the corner, looks to pass beside the barriers. A
// line reaching `reach` pixels past each corner catches moves of up to that
// length. A reach stops short of any row or column where the line would lie
// between two real displays, so the pointer still crosses between them freely.
//
// Root-window pixels; pure geometry.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "zoriva/foundation/Rect.hpp"

namespace zoriva {

struct BarrierLine {
    // Endpoints, inclusive; either x1 == x2 (vertical) or y1 == y2.
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    std::int32_t x2 = 0;
    std::int32_t y2 = 0;
    // Which way the pointer may cross: out of the region.
    enum class Exit : std::uint8_t { left, right, up, down } exit = Exit::left;

    bool operator==(const BarrierLine&) const = default;
};

// Left, right, top and bottom edge, for a region of whole pixels at least
// 1 x 1; lines never reach below 0.
std::vector<BarrierLine> pointerBarrierLines(Rect region, const std::vector<Rect>& realFrames,
                                             std::int32_t reach);

std::ostream& operator<<(std::ostream& out, const BarrierLine& line);

}  // namespace zoriva
