// The desk map's words beyond the display keys: the context menu of a
// display, the help of an unshared one while on air, and the empty map.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "zoriva/foundation/AirState.hpp"
#include "zoriva/foundation/DisplayTile.hpp"
#include "zoriva/foundation/UserIntent.hpp"

namespace zoriva {

struct DeskMapMenuItem {
    std::string title{};
    UserIntent intent{};
    bool operator==(const DeskMapMenuItem&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DeskMapMenuItem& item);

namespace DeskMapMenu {

inline constexpr std::string_view lookingForDisplays = "Looking for displays";

// A never-share display offers only "Allow Sharing Display N"; a shared one
// "Spotlight Display N" (unless it is the spotlight), "Remove From the
// Share" and "Never Share This Display"; an unshared one only the last.
std::vector<DeskMapMenuItem> items(const DisplayTile& tile, bool isSpotlit);

// "Alt-click to add display N": the help of an unshared display while on air.
std::string addWhileLiveHelp(std::int64_t number);

}  // namespace DeskMapMenu

}  // namespace zoriva
