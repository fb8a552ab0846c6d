/*
 * Names each meeting app by its enum value from a table; the short title is the same as the full
 * one.
 */
#include "zoriva/ui/MeetingApp.hpp"

namespace zoriva {

std::string_view title(MeetingApp app) {
    constexpr std::array<std::string_view, 3> titles{"Meet", "Discord", "FaceTime"};
    return titles[static_cast<std::size_t>(app)];
}

std::string_view shortTitle(MeetingApp app) { return title(app); }

}  // namespace zoriva
