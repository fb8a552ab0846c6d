// What the audience sees: the slate, the live picture, a frozen picture, or nothing at all.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "zoriva/foundation/RawValue.hpp"

namespace zoriva {

enum class AirState : std::uint8_t { slate, live, hold, panic };

template <>
struct RawValues<AirState> {
    static constexpr std::array<std::string_view, 4> texts{"slate", "live", "hold", "panic"};
};

}  // namespace zoriva
