/*
 * Finds the RandR monitors whose names follow the pattern monitorName writes for our vendor and
 * product, and deletes those that no running host marks. `ours` reads GetMonitors on the
 * connection's root, turns each name atom into text and keeps the matches with their atoms.
 * findOurMonitors returns only the names. removeStaleMonitors asks isMarkedLive about each match,
 * sends RRDeleteMonitor for the rest and goes on past any refusal.
 */
#include "zoriva/host/RandrOurMonitors.hpp"

#include <cctype>
#include <cstdio>

#include "RandrScreenState.hpp"
#include "zoriva/x11/XReply.hpp"
#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva::host {

namespace {

constexpr std::string_view ourPrefix = "ZORIVA-5A52-5631-";
// monitorName writes the serial with %08X, so exactly eight hex digits follow the prefix.
constexpr std::size_t serialDigits = 8;

struct Found {
    xcb_atom_t atom = XCB_ATOM_NONE;
    std::string name{};
};

std::vector<Found> ours(x11::X11Connection& connection) {
    // When RandR is unusable or GetMonitors gets no reply, the result is empty, so nothing is
    // found or removed.
    if (!connection.extensions().randr.usable) return {};
    const auto monitors = readMonitors(connection.xcb(), connection.root());
    if (!monitors) return {};
    std::vector<Found> found;
    for (const RandrMonitor& monitor : *monitors) {
        // atomName gives an empty string on failure, and that fails isOurMonitorName, so the
        // monitor is skipped.
        std::string name = atomName(connection.xcb(), monitor.name);
        if (isOurMonitorName(name)) found.push_back({monitor.name, std::move(name)});
    }
    return found;
}

bool isMarkedLive(x11::X11Connection& connection, const std::string& name) {
    const xcb_atom_t mark = connection.atoms()[liveMarkName(name)];
    if (mark == XCB_ATOM_NONE) return true;  // cannot tell, so it may be alive
    xcb_connection_t* c = connection.xcb();
    const auto owner = x11::reply(c, "GetSelectionOwner", xcb_get_selection_owner(c, mark), xcb_get_selection_owner_reply);
    // A missing reply also counts as alive, so a monitor is deleted only when the server answers
    // that the mark has no owner.
    return !owner || owner->owner != XCB_WINDOW_NONE;
}

}  // namespace

std::string liveMarkName(std::string_view monitorName) { return "_ZORIVA_HOST_" + std::string(monitorName); }

std::string monitorName(std::uint32_t vendorID, std::uint32_t productID, std::uint32_t serialNumber) {
    char name[40];
    // Masking to 16 bits keeps vendor and product at four digits each, so the name is always 25
    // characters. For example, serial 7 is written "00000007".
    std::snprintf(name, sizeof name, "ZORIVA-%04X-%04X-%08X", unsigned(vendorID & 0xFFFF),
                  unsigned(productID & 0xFFFF), unsigned(serialNumber));
    return name;
}

bool isOurMonitorName(std::string_view name) {
    if (!name.starts_with(ourPrefix)) return false;
    const std::string_view serial = name.substr(ourPrefix.size());
    if (serial.size() != serialDigits) return false;
    for (const char digit : serial) {
        // Only uppercase hex passes because monitorName writes %X. A serial "0000000a" parses as
        // hex but is not ours.
        if (!std::isxdigit(static_cast<unsigned char>(digit)) || std::islower(static_cast<unsigned char>(digit))) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> findOurMonitors(x11::X11Connection& connection) {
    std::vector<std::string> names;
    for (Found& found : ours(connection)) names.push_back(std::move(found.name));
    return names;
}

std::vector<std::string> removeStaleMonitors(x11::X11Connection& connection) {
    const auto log = ZRLog::logger("sinks.display");
    std::vector<std::string> removed;
    for (Found& found : ours(connection)) {
        if (isMarkedLive(connection, found.name)) {
            log->info("Left the virtual display {} alone: a running Zoriva shows it", found.name);
            continue;
        }
        // A refused delete is logged and skipped, so the returned list holds only the monitors
        // that were actually deleted.
        const auto refused = x11::check(connection.xcb(), "RRDeleteMonitor",
                                        xcb_randr_delete_monitor_checked(connection.xcb(), connection.root(), found.atom));
        if (refused) {
            log->error("Could not remove the stale virtual display {}: {}", found.name, refused->describe());
            continue;
        }
        log->info("Removed the stale virtual display {}", found.name);
        removed.push_back(std::move(found.name));
    }
    return removed;
}

}  // namespace zoriva::host
