// What the tally along a display's edge shows: nothing unless the display is
// in the picture the audience sees.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "zoriva/foundation/AirState.hpp"
#include "zoriva/foundation/DisplayTile.hpp"
#include "zoriva/foundation/RawValue.hpp"

namespace zoriva {

enum class EdgeTallyState : std::uint8_t { hidden, live, seen, blank };

template <>
struct RawValues<EdgeTallyState> {
    static constexpr std::array<std::string_view, 4> texts{"hidden", "live", "seen", "blank"};
};

// Hidden on the slate, for never-share, unshared and held-back displays.
EdgeTallyState edgeTallyState(const DisplayTile& tile, AirState air);

// "" for hidden, else "LIVE", "SEEN", "BLANK".
std::string_view word(EdgeTallyState state);

}  // namespace zoriva
