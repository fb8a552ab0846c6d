// The pages of onboarding, in the order a new presenter walks them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "zoriva/foundation/RawValue.hpp"

namespace zoriva {

enum class OnboardingStep : std::uint8_t { permission, desk, route, selfTest };

template <>
struct RawValues<OnboardingStep> {
    static constexpr std::array<std::string_view, 4> texts{"permission", "desk", "route", "selfTest"};
};

}  // namespace zoriva
