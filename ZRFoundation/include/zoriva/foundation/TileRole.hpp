// A display's part in the picture: `held` is shared but held back (as in Solo), `off` is not shared.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "zoriva/foundation/RawValue.hpp"

namespace zoriva {

enum class TileRole : std::uint8_t { spotlight, context, primary, held, off };

template <>
struct RawValues<TileRole> {
    static constexpr std::array<std::string_view, 5> texts{"spotlight", "context", "primary", "held", "off"};
};

}  // namespace zoriva
