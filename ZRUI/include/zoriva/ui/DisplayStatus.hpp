// One display's status word: the same word for the same display on the tray
// item, the HUD, the tallies and the main window.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "zoriva/foundation/AirState.hpp"
#include "zoriva/foundation/DisplayTile.hpp"
#include "zoriva/foundation/RawValue.hpp"

namespace zoriva {

enum class DisplayStatus : std::uint8_t { live, seen, held, ready, blank, off, locked };

template <>
struct RawValues<DisplayStatus> {
    static constexpr std::array<std::string_view, 7> texts{"live", "seen",  "held",  "ready",
                                                           "blank", "off", "locked"};
};

// A never-share display is `locked` whatever else is true; in panic every
// shared display is `blank`.
DisplayStatus displayStatus(const DisplayTile& tile, AirState air);

// "LIVE", "SEEN", ...
std::string_view word(DisplayStatus status);
// "live", "seen as context", ...
std::string_view spoken(DisplayStatus status);
// Viewers see the display: `live` and `seen` only.
bool isOnAir(DisplayStatus status);

}  // namespace zoriva
