// What mutter's org.gnome.Mutter.DisplayConfig.GetCurrentState reported, as
// plain values: the monitors (each with its modes) and the logical monitors
// that lay them out. Sizes are pixels; positions are in the layout's
// coordinates (see `LayoutMode`).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zoriva::wayland {

// A monitor as mutter names it. For a monitor with an EDID, `vendor` is its
// three-letter manufacturer id, `product` the name from its EDID or the
// product code as "0x%04x", and `serial` the serial text from its EDID or the
// serial number as "0x%08x"; "unknown" without an EDID.
struct MonitorDetails {
    std::string connector{};  // "DP-1", "Meta-0"
    std::string vendor{};
    std::string product{};
    std::string serial{};

    bool operator==(const MonitorDetails&) const = default;
};

struct MonitorMode {
    std::string id{};
    std::int32_t width = 0;  // pixels
    std::int32_t height = 0;
    double refreshRate = 0;  // Hz
    double preferredScale = 1;
    bool isCurrent = false;
    bool isPreferred = false;

    bool operator==(const MonitorMode&) const = default;
};

struct Monitor {
    MonitorDetails details{};
    std::vector<MonitorMode> modes{};
    bool isBuiltin = false;
    std::string displayName{};  // what GNOME's settings call it; empty when not told

    bool operator==(const Monitor&) const = default;
};

struct LogicalMonitor {
    std::int32_t x = 0;
    std::int32_t y = 0;
    double scale = 1;
    std::uint32_t transform = 0;  // 0 normal, 1–3 turned by 90°, 180°, 270°; 4–7 the same flipped
    bool primary = false;
    std::vector<MonitorDetails> monitors{};  // more than one when they mirror each other

    bool operator==(const LogicalMonitor&) const = default;
};

// In `logical` layouts, positions are points (a monitor of scale 2 covers half
// its pixels); in `physical` ones, positions are pixels.
enum class LayoutMode : std::uint32_t { unknown = 0, logical = 1, physical = 2 };

struct DisplayConfigState {
    std::uint32_t serial = 0;
    std::vector<Monitor> monitors{};
    std::vector<LogicalMonitor> logicalMonitors{};
    LayoutMode layoutMode = LayoutMode::unknown;

    bool operator==(const DisplayConfigState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const MonitorDetails& details);
std::ostream& operator<<(std::ostream& out, const DisplayConfigState& state);

}  // namespace zoriva::wayland
