// Zoriva's virtual displays are RandR monitors named from the vendor,
// product and serial the virtual display sink gives them:
// "ZORIVA-5A52-5631-07800438". The name is how our monitors are told apart
// from everyone else's, and its atom is the display's number.
//
// A monitor outlives the client that made it, so a host that was killed
// leaves its monitor behind; the application removes such stale monitors
// when it starts, before it starts a host of its own. A host that runs owns
// the selection named by `liveMarkName` for its monitor; the X server lets
// go of it when the host's connection ends, however it ends, so a monitor
// whose mark has an owner is alive and never removed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zoriva/x11/X11Connection.hpp"

namespace zoriva::host {

inline constexpr std::uint32_t ourVendorID = 0x5A52;
inline constexpr std::uint32_t ourProductID = 0x5631;

std::string monitorName(std::uint32_t vendorID, std::uint32_t productID, std::uint32_t serialNumber);

// Names made by monitorName with our vendor and product, exactly.
bool isOurMonitorName(std::string_view name);

// The selection a running host owns for the monitor `monitorName`.
std::string liveMarkName(std::string_view monitorName);

// The names of our monitors on the connection's screen, in GetMonitors
// order; empty when RandR cannot be asked.
std::vector<std::string> findOurMonitors(x11::X11Connection& connection);

// Deletes every monitor of ours that no running host marks as its own and
// returns the names it deleted, logging each once.
std::vector<std::string> removeStaleMonitors(x11::X11Connection& connection);

}  // namespace zoriva::host
