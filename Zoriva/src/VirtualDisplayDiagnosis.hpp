// The virtual display section of `zoriva --diagnose`: whether Zoriva can put
// the Stage on a virtual display here, why not, and the monitors of ours on
// line. With no Zoriva running, each of those is one a killed display host
// left behind; the application removes them when it starts.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "zoriva/x11/X11Connection.hpp"

namespace zoriva {

struct VirtualDisplayDiagnosis {
    bool isAvailable = false;
    std::string reason{};                     // empty when available
    std::vector<std::string> staleMonitors{};  // RandR monitor names, in GetMonitors order
};

VirtualDisplayDiagnosis diagnoseVirtualDisplay(x11::X11Connection& connection);
// "Virtual display: available" or "... unavailable: <reason>", then the stale monitors.
std::string describe(const VirtualDisplayDiagnosis& diagnosis);
// {"available", "reason", "staleMonitors"}; keys are stable.
nlohmann::json toJson(const VirtualDisplayDiagnosis& diagnosis);

}  // namespace zoriva
