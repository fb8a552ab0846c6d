// The meeting applications the interface gives sharing steps for.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "zoriva/foundation/RawValue.hpp"

namespace zoriva {

enum class MeetingApp : std::uint8_t { meet, discord, faceTime };

// The raw value is the app's `id`.
template <>
struct RawValues<MeetingApp> {
    static constexpr std::array<std::string_view, 3> texts{"meet", "discord", "faceTime"};
};

// The app's name as the app itself writes it: "Meet", "Discord", "FaceTime".
std::string_view title(MeetingApp app);
// The name where space is tight (a segmented picker); these names are short
// already, so it is the title.
std::string_view shortTitle(MeetingApp app);

}  // namespace zoriva
