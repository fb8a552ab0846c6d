// How a display's key on the HUD looks: its status, with the spotlit display
// set apart from the others viewers see.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "zoriva/foundation/AirState.hpp"
#include "zoriva/foundation/DisplayTile.hpp"
#include "zoriva/foundation/RawValue.hpp"

namespace zoriva {

enum class HUDKeyLook : std::uint8_t { spotlit, seen, held, blank, off, locked };

template <>
struct RawValues<HUDKeyLook> {
    static constexpr std::array<std::string_view, 6> texts{"spotlit", "seen", "held", "blank", "off", "locked"};
};

// Live and ready displays read `spotlit` when they are the spotlight and
// `seen` otherwise; blank, held, off and locked keep their status.
HUDKeyLook hudKeyLook(const DisplayTile& tile, bool isSpotlit, AirState air);

}  // namespace zoriva
