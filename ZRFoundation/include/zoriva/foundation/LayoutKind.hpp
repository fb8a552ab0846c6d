// How the Stage arranges its tiles.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "zoriva/foundation/RawValue.hpp"

namespace zoriva {

enum class LayoutKind : std::uint8_t { desk, spotlight, split, inset, solo };

template <>
struct RawValues<LayoutKind> {
    static constexpr std::array<std::string_view, 5> texts{"desk", "spotlight", "split", "inset", "solo"};
};

}  // namespace zoriva
