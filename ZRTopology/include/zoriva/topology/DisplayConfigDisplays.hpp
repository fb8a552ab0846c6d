// Turns one read of mutter's DisplayConfig into the raw displays of
// DisplayConfigProbe and the facts of ScreenFacts. Pure: a layout that lies
// (a logical monitor naming a monitor that is not listed, no current mode, a
// zero-sized mode, a scale that is not a positive number) gives a sane list
// and a problem to log.
//
// Each monitor in a logical monitor is one display, numbered by its connector
// (ConnectorNumbers), its unit the monitor's index in mutter's list. Monitors
// in no logical monitor are dark and left out. Bounds are desk points: the
// logical monitor's position, and the current mode's size divided by the
// scale, turned with the transform; in mutter's physical layout mode the
// positions are pixels, so a scaled monitor leaves a gap to its neighbours.
// The monitors of one logical monitor mirror its first one.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "zoriva/topology/ConnectorNumbers.hpp"
#include "zoriva/topology/RawDisplay.hpp"
#include "zoriva/topology/ScreenFact.hpp"
#include "zoriva/wayland/DisplayConfigState.hpp"

namespace zoriva {

struct DisplayConfigReading {
    std::vector<RawDisplay> displays{};           // in logical-monitor order
    std::map<std::uint32_t, ScreenFact> facts{};  // by display number, for the displays
    std::vector<std::string> problems{};          // one line each

    bool operator==(const DisplayConfigReading&) const = default;
};

DisplayConfigReading readDisplayConfig(const wayland::DisplayConfigState& state, ConnectorNumbers& numbers);

// The identity fields of RawDisplay from mutter's monitor strings. A monitor
// whose vendor is a three-letter manufacturer id and whose product and serial
// are numbers ("0x%04x", "0x%08x") gets its EDID numbers, so it has the
// identity it has under X11. A serial given as text (from the EDID's serial
// descriptor) names the monitor alone: it becomes the UUID
// "VENDOR-PRODUCT-SERIAL", characters other than letters, digits, '.', '_' and
// '-' turned to '_'. Anything else keeps what is numeric and leaves the rest
// 0, so twins are told apart by connector.
struct MonitorIdentity {
    std::uint32_t vendor = 0;
    std::uint32_t model = 0;
    std::uint32_t serial = 0;
    std::optional<std::string> uuid{};

    bool operator==(const MonitorIdentity&) const = default;
};

MonitorIdentity monitorIdentity(const wayland::MonitorDetails& details);

std::ostream& operator<<(std::ostream& out, const MonitorIdentity& identity);

}  // namespace zoriva
