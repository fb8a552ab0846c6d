// The context menu of a display's key. The menu is built for the display as
// it was when it opened; what a chosen item does is decided again from the
// display as it is when chosen, so an item never acts on a stale display.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "zoriva/foundation/DisplayTile.hpp"
#include "zoriva/foundation/RawValue.hpp"
#include "zoriva/foundation/UserIntent.hpp"

namespace zoriva {

enum class DisplayKeyMenuItem : std::uint8_t { spotlight, addToShare, removeFromShare, blank, neverShare };

template <>
struct RawValues<DisplayKeyMenuItem> {
    static constexpr std::array<std::string_view, 5> texts{"spotlight", "addToShare", "removeFromShare", "blank",
                                                           "neverShare"};
};

namespace DisplayKeyMenu {

// The items that apply to `tile`, in menu order; none for a never-share
// display. Nothing here reveals a blanked display or lifts a never-share
// mark: those take the main window's deliberate controls.
std::vector<DisplayKeyMenuItem> items(const DisplayTile& tile, bool isSpotlit);
std::string_view title(DisplayKeyMenuItem item);
// None when `item` no longer applies to `tile`, or the display is gone.
std::optional<UserIntent> intent(DisplayKeyMenuItem item, const std::optional<DisplayTile>& tile, bool isSpotlit);

}  // namespace DisplayKeyMenu

}  // namespace zoriva
