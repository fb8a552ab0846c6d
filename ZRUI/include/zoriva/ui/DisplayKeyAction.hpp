// What a click on a display's key does. A plain click never adds a display
// to a picture viewers already see; adding one while on air takes Alt-click.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zoriva/foundation/AirState.hpp"
#include "zoriva/foundation/DisplayTile.hpp"
#include "zoriva/foundation/RawValue.hpp"
#include "zoriva/foundation/UserIntent.hpp"

namespace zoriva {

// `primary` is a click, `secondary` an Alt-click.
enum class DisplayKeyGesture : std::uint8_t { primary, secondary };

template <>
struct RawValues<DisplayKeyGesture> {
    static constexpr std::array<std::string_view, 2> texts{"primary", "secondary"};
};

namespace DisplayKeyAction {

// None for a never-share display, and for a click on an unshared one while on air.
std::optional<UserIntent> intent(const DisplayTile& tile, DisplayKeyGesture gesture, AirState air);

// The key's help, matching what `intent` does.
std::string hint(const DisplayTile& tile, bool isSpotlit, AirState air);

}  // namespace DisplayKeyAction

}  // namespace zoriva
