// Why a running virtual display stopped by itself; the raw value is its text
// in the log.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "zoriva/foundation/RawValue.hpp"

namespace zoriva {

enum class VirtualDisplayInterruption : std::uint8_t {
    displayRemoved,
    hostExited,
    noPhysicalDisplay,
    mirrored,
    notCovered,
};

template <>
struct RawValues<VirtualDisplayInterruption> {
    static constexpr std::array<std::string_view, 5> texts{"displayRemoved", "hostExited",
                                                           "noPhysicalDisplay", "mirrored", "notCovered"};
};

}  // namespace zoriva
