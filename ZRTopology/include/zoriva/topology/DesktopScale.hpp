// How large the X11 desktop draws: its pixels per point, from what the
// desktop publishes. Text is set at `dpi` / 96 pixels per point: `Xft.dpi`
// in the root window's RESOURCE_MANAGER resources, or, where a settings
// daemon runs, `Xft/DPI` (in 1024ths of a dot per inch) of XSETTINGS, which
// wins; `Gdk/WindowScalingFactor` (an integer) scales whole windows. The
// larger of the two is the scale, 1 when the desktop says nothing. Values
// outside 0.5…8 pixels per point are ignored. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zoriva {

// What _XSETTINGS_SETTINGS says about the scale; `refusal` says why the
// property was not read, empty when it was.
struct XSettingsScale {
    std::optional<double> dpi{};                  // Xft/DPI / 1024
    std::optional<std::int32_t> windowScale{};    // Gdk/WindowScalingFactor
    std::string refusal{};

    bool operator==(const XSettingsScale&) const = default;
};

// `Xft.dpi` of RESOURCE_MANAGER's text; none when absent or not a positive number.
std::optional<double> resourceDpi(std::string_view resources);

// The settings of an _XSETTINGS_SETTINGS property in either byte order.
XSettingsScale readXSettings(std::span<const std::uint8_t> property);

// Pixels per point.
double desktopScale(std::optional<double> resourceDpi, const XSettingsScale& settings);

}  // namespace zoriva
