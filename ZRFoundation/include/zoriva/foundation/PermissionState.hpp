// The screen-recording permission.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "zoriva/foundation/RawValue.hpp"

namespace zoriva {

// A value-initialised PermissionState is unknown, the first enumerator.
enum class PermissionState : std::uint8_t { unknown, granted, denied };

template <>
struct RawValues<PermissionState> {
    // Texts listed in the same order as the enumerators.
    static constexpr std::array<std::string_view, 3> texts{"unknown", "granted", "denied"};
};

}  // namespace zoriva
