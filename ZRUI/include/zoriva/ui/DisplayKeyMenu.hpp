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

enum class DisplayKeyMenuItem : std::uint8_t { spotlight, addToShare, removeFromShare, blank, reveal };

template <>
struct RawValues<DisplayKeyMenuItem> {
    static constexpr std::array<std::string_view, 5> texts{"spotlight", "addToShare", "removeFromShare", "blank",
                                                           "reveal"};
};

namespace DisplayKeyMenu {

// The items that apply to `tile`, in menu order; none for a never-share display.
std::vector<DisplayKeyMenuItem> items(const DisplayTile& tile);
std::string_view title(DisplayKeyMenuItem item);
// None when `item` no longer applies to `tile`, or the display is gone.
std::optional<UserIntent> intent(DisplayKeyMenuItem item, const std::optional<DisplayTile>& tile);

}  // namespace DisplayKeyMenu

}  // namespace zoriva
