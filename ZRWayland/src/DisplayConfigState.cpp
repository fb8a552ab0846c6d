/*
 * Writes display states and monitor details as single lines of text, mode ids and connectors
 * included, so two states can be told apart at a glance.
 */
#include "zoriva/wayland/DisplayConfigState.hpp"

namespace zoriva::wayland {

std::ostream& operator<<(std::ostream& out, const MonitorDetails& details) {
    return out << details.connector << " (" << details.vendor << ", " << details.product << ", " << details.serial << ")";
}

std::ostream& operator<<(std::ostream& out, const DisplayConfigState& state) {
    // The layout mode prints as its number, 0, 1 or 2.
    out << "DisplayConfigState(serial " << state.serial << ", layout mode " << std::uint32_t(state.layoutMode)
        << ", monitors:";
    for (const Monitor& monitor : state.monitors) {
        out << " " << monitor.details << (monitor.isBuiltin ? " built-in" : "") << " [";
        for (const MonitorMode& mode : monitor.modes) {
            // The current mode's id gets a trailing *, so a monitor reads like DP-1 (vendor,
            // product, serial) [ a b* ].
            out << " " << mode.id << (mode.isCurrent ? "*" : "");
        }
        out << " ]";
    }
    out << "; logical monitors:";
    for (const LogicalMonitor& logical : state.logicalMonitors) {
        out << " (" << logical.x << ", " << logical.y << ") scale " << logical.scale << " transform "
            << logical.transform << (logical.primary ? " primary" : "") << " {";
        // Logical monitors list only their connectors, in braces.
        for (const MonitorDetails& details : logical.monitors) out << " " << details.connector;
        out << " }";
    }
    return out << ")";
}

}  // namespace zoriva::wayland
