// What the arrangement asks of one tile, and why the picture is recomputed.
// Both pass from the arrangement to the animator.
#pragma once

#include <cstdint>
#include <string>

#include "zoriva/core/api.hpp"

namespace zoriva::core {

// The reason for a recompute; the animator turns it into a response time.
enum class Motion : std::uint8_t { Cut, Move, Change, Enter, Reframe };

struct Target {
    std::string display;
    // True only for the spotlit display's empty slot in the rail. A tile is
    // identified across refreshes by `display` together with `ghost`.
    bool ghost = false;
    std::string name;
    std::uint32_t number = 0;  // 1-based desk position
    std::uint32_t color_index = 0;
    Rect desk_frame;  // desk points
    double scale = 1.0;
    bool lifted = false;
    TileRole role = TileRole::Primary;
    TileKind kind = TileKind::Live;
    LabelCorner label_corner = LabelCorner::TopLeft;
    Rect dst;  // canvas pixels, at rest
    Rect src;  // normalised, at rest
    double shadow_alpha = 0;  // 0.6 for the lifted tile, else 0

    bool operator==(const Target&) const = default;
};

std::ostream& operator<<(std::ostream& out, Motion motion);
std::ostream& operator<<(std::ostream& out, const Target& target);

}  // namespace zoriva::core
