// What moves the spotlight by itself: nothing, the presenter's actions, the pointer or the front window.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "zoriva/foundation/RawValue.hpp"

namespace zoriva {

enum class FollowKind : std::uint8_t { off, actions, cursor, window };

template <>
struct RawValues<FollowKind> {
    static constexpr std::array<std::string_view, 4> texts{"off", "actions", "cursor", "window"};
};

}  // namespace zoriva
