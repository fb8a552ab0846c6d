// One online display as the platform's display services report it, before
// mirror sets are folded and identities are given.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "zoriva/foundation/Rect.hpp"

namespace zoriva {

struct RawDisplay {
    std::uint32_t cgDisplayID = 0;     // the platform's number, valid while the system runs
    std::optional<std::string> uuid{};  // persistent identity in text form, when there is one
    std::uint32_t vendor = 0;           // EDID numbers; serial 0 when none
    std::uint32_t model = 0;
    std::uint32_t serial = 0;
    std::uint32_t unit = 0;             // the platform's logical unit number
    std::string connector{};            // the port it is plugged into, "HDMI-1"; empty when unknown
    Rect bounds{};                      // desk points: origin at the main display's top-left, y down
    std::int64_t modePixelWidth = 0;    // current mode; 0 when there is no mode
    std::int64_t modePixelHeight = 0;
    double modeRefreshHz = 0;           // 0 when not reported or no mode
    bool isBuiltin = false;
    bool isMain = false;
    bool isActive = false;              // in the platform's drawable display list
    std::uint32_t mirrorsDisplay = 0;   // the display this one mirrors; 0 for none
    std::optional<std::string> screenName{};
    std::optional<std::int64_t> screenMaxFPS{};

    bool operator==(const RawDisplay&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RawDisplay& raw);

}  // namespace zoriva
