// The two outputs that carry the Stage picture to a meeting application.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "zoriva/foundation/RawValue.hpp"

namespace zoriva {

enum class SinkKind : std::uint8_t { stageWindow, virtualDisplay };

template <>
struct RawValues<SinkKind> {
    static constexpr std::array<std::string_view, 2> texts{"stageWindow", "virtualDisplay"};
};

}  // namespace zoriva
