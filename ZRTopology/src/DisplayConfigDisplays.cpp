/*
 * Turns mutter's display-configuration state into raw display records, gathering a text problem
 * for each logical monitor or monitor that cannot be shown instead of failing the whole reading.
 * readDisplayConfig walks every logical monitor, checks its scale and transform, matches each
 * listed monitor to mutter's monitor list, checks its current mode and then builds a record
 * through rawDisplay. Monitors sharing one logical monitor are mirrors, and the first accepted one
 * becomes the master that the later ones point at. monitorIdentity, which is public, derives
 * either numeric EDID-style vendor, model and serial values or a text uuid from mutter's strings.
 */
#include "zoriva/topology/DisplayConfigDisplays.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include <spdlog/fmt/fmt.h>

#include "zoriva/foundation/OrNone.hpp"
#include "zoriva/foundation/Trimmed.hpp"

namespace zoriva {

namespace {

using wayland::DisplayConfigState;
using wayland::LogicalMonitor;
using wayland::Monitor;
using wayland::MonitorMode;
using wayland::MonitorDetails;

// Upper limits a logical monitor or mode must keep; anything beyond them becomes a problem text
// rather than a display.
constexpr double largestScale = 16;
constexpr std::int32_t largestSide = 65535;
constexpr std::uint32_t largestTransform = 7;

// "DEL" as the EDID packs it: five bits a letter, 'A' = 1.
std::optional<std::uint32_t> packedVendor(const std::string& vendor) {
    // Only three uppercase letters are accepted, so "del" or "DE" give nullopt. For example "ABC"
    // packs to 1<<10 | 2<<5 | 3 = 1091.
    if (vendor.size() != 3 || !std::all_of(vendor.begin(), vendor.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        return std::nullopt;
    }
    return std::uint32_t(vendor[0] - '@') << 10 | std::uint32_t(vendor[1] - '@') << 5 | std::uint32_t(vendor[2] - '@');
}

// "0x" and one to eight hexadecimal digits.
std::optional<std::uint32_t> hexNumber(const std::string& text) {
    // The 3 to 10 character bound allows one to eight digits, so stoul cannot exceed 32 bits.
    // "0x10" gives 16, while "0x", "0X10" and "10" give nullopt.
    if (text.size() < 3 || text.size() > 10 || !text.starts_with("0x")) return std::nullopt;
    if (!std::all_of(text.begin() + 2, text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
        return std::nullopt;
    }
    return std::uint32_t(std::stoul(text.substr(2), nullptr, 16));
}

// Trims the text and replaces every character other than a letter, digit, '.', '_' or '-' with
// '_', so "Foo Bar/1" becomes "Foo_Bar_1"; blank text stays empty.
std::string uuidPart(const std::string& text) {
    std::string part = trimmed(text);
    for (char& c : part) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') c = '_';
    }
    return part;
}

// True for a serial that carries text but cannot become a number: it is not blank, not "unknown"
// and not "0x" hex.
bool isTextSerial(const std::string& serial) {
    const std::string text = trimmed(serial);
    return !text.empty() && text != "unknown" && !hexNumber(text);
}

// The whole details must compare equal and the first match wins. The pointer points into
// state.monitors, so it is valid only while state lives and unchanged.
const Monitor* findMonitor(const DisplayConfigState& state, const MonitorDetails& details) {
    const auto found = std::find_if(state.monitors.begin(), state.monitors.end(),
                                    [&](const Monitor& monitor) { return monitor.details == details; });
    return found == state.monitors.end() ? nullptr : &*found;
}

// Returns the first mode flagged current, or nullptr when the monitor has none.
const MonitorMode* currentMode(const Monitor& monitor) {
    const auto found = std::find_if(monitor.modes.begin(), monitor.modes.end(),
                                    [](const MonitorMode& mode) { return mode.isCurrent; });
    return found == monitor.modes.end() ? nullptr : &*found;
}

// Why the logical monitor cannot be laid out; empty when it can.
std::string layoutProblem(const LogicalMonitor& logical) {
    // A NaN scale fails isfinite, so it is refused like zero, negative or above 16.
    if (!std::isfinite(logical.scale) || logical.scale <= 0 || logical.scale > largestScale) {
        return fmt::format("the logical monitor at ({}, {}) has scale {}", logical.x, logical.y, logical.scale);
    }
    if (logical.transform > largestTransform) {
        return fmt::format("the logical monitor at ({}, {}) has transform {}", logical.x, logical.y, logical.transform);
    }
    return {};
}

// Why the mode cannot be shown; empty when it can.
std::string modeProblem(const MonitorDetails& details, const MonitorMode* mode) {
    if (mode == nullptr) return details.connector + " is in the layout without a current mode";
    // Each side must lie in 1..65535 pixels.
    if (mode->width < 1 || mode->height < 1 || mode->width > largestSide || mode->height > largestSide) {
        return fmt::format("{} shows mode {} of {}×{} pixels", details.connector, mode->id, mode->width, mode->height);
    }
    // A refresh of zero passes; only a negative or non-finite rate is refused.
    if (!std::isfinite(mode->refreshRate) || mode->refreshRate < 0) {
        return fmt::format("{} shows mode {} at {} Hz", details.connector, mode->id, mode->refreshRate);
    }
    return {};
}

// Bounds are in layout units: mode pixels divided by the scale, with sides swapped for an odd
// transform. For example a 3840×2160 mode at scale 2 with transform 1 gives bounds 1080×1920 and
// mode pixels 2160×3840. mirrorsDisplay is left for the caller to set.
RawDisplay rawDisplay(const LogicalMonitor& logical, const Monitor& monitor, const MonitorMode& mode,
                      std::uint32_t number, std::uint32_t unit, const ScreenFact& fact) {
    const MonitorIdentity identity = monitorIdentity(monitor.details);
    const bool turned = logical.transform % 2 == 1;
    const double width = (turned ? mode.height : mode.width) / logical.scale;
    const double height = (turned ? mode.width : mode.height) / logical.scale;
    return {.cgDisplayID = number,
            .uuid = identity.uuid,
            .vendor = identity.vendor,
            .model = identity.model,
            .serial = identity.serial,
            .unit = unit,
            .connector = monitor.details.connector,
            .bounds = {double(logical.x), double(logical.y), width, height},
            .modePixelWidth = turned ? mode.height : mode.width,
            .modePixelHeight = turned ? mode.width : mode.height,
            .modeRefreshHz = mode.refreshRate,
            .isBuiltin = monitor.isBuiltin,
            .isMain = logical.primary,
            .isActive = true,
            .screenName = fact.name,
            .screenMaxFPS = fact.maxFPS};
}

}  // namespace

// A serial that is not hex but is real text gives a uuid built from the cleaned vendor, product
// and serial joined by '-', with the numeric fields left at their defaults. Otherwise vendor,
// model and serial are numbers, and 0 stands in for each part that did not parse.
MonitorIdentity monitorIdentity(const MonitorDetails& details) {
    const std::optional<std::uint32_t> vendor = packedVendor(trimmed(details.vendor));
    const std::optional<std::uint32_t> model = hexNumber(trimmed(details.product));
    const std::optional<std::uint32_t> serial = hexNumber(trimmed(details.serial));
    if (!serial && isTextSerial(details.serial)) {
        return {.uuid = uuidPart(details.vendor) + "-" + uuidPart(details.product) + "-" + uuidPart(details.serial)};
    }
    return {.vendor = vendor.value_or(0), .model = model.value_or(0), .serial = serial.value_or(0)};
}

std::ostream& operator<<(std::ostream& out, const MonitorIdentity& identity) {
    return out << "MonitorIdentity(" << identity.vendor << "/" << identity.model << "/" << identity.serial << " uuid "
               << OrNone{identity.uuid} << ")";
}

// Each accepted monitor gets a number from `numbers` by connector, and its unit is its index in
// state.monitors. Facts are keyed by that number, so a later monitor with the same number
// overwrites the earlier fact.
DisplayConfigReading readDisplayConfig(const DisplayConfigState& state, ConnectorNumbers& numbers) {
    DisplayConfigReading reading;
    for (const LogicalMonitor& logical : state.logicalMonitors) {
        // A bad scale or transform drops every monitor of that logical monitor.
        if (const std::string problem = layoutProblem(logical); !problem.empty()) {
            reading.problems.push_back(problem);
            continue;
        }
        // Zero means no master yet in this logical monitor.
        std::uint32_t master = 0;
        for (const MonitorDetails& details : logical.monitors) {
            const Monitor* monitor = findMonitor(state, details);
            if (monitor == nullptr) {
                reading.problems.push_back(fmt::format("the layout names {} ({}, {}, {}), which mutter does not list",
                                                       details.connector, details.vendor, details.product, details.serial));
                continue;
            }
            const MonitorMode* mode = currentMode(*monitor);
            if (const std::string problem = modeProblem(details, mode); !problem.empty()) {
                reading.problems.push_back(problem);
                continue;
            }
            const std::uint32_t number = numbers.numberOf(details.connector);
            const std::string name = trimmed(monitor->displayName);
            // A blank display name falls back to the connector, and maxFPS is the rounded refresh,
            // so 59.94 Hz gives 60.
            const ScreenFact fact{.name = name.empty() ? details.connector : name, .maxFPS = std::llround(mode->refreshRate)};
            RawDisplay raw = rawDisplay(logical, *monitor, *mode, number,
                                        std::uint32_t(monitor - state.monitors.data()), fact);
            // The first accepted monitor gets 0 and becomes the master; a monitor skipped for a
            // problem never becomes master.
            raw.mirrorsDisplay = master;
            if (master == 0) master = number;
            reading.displays.push_back(std::move(raw));
            reading.facts[number] = fact;
        }
    }
    return reading;
}

}  // namespace zoriva
