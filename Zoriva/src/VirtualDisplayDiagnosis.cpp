/*
 * Builds a VirtualDisplaySink on the X connection only to read its unavailability reason, and
 * collects the monitors findOurMonitors reports. It renders the result as text for people or as
 * JSON for tools.
 */
#include "VirtualDisplayDiagnosis.hpp"

#include <spdlog/fmt/fmt.h>

#include "zoriva/foundation/ManualScheduler.hpp"
#include "zoriva/host/RandrOurMonitors.hpp"
#include "zoriva/sinks/VirtualDisplaySink.hpp"
#include "zoriva/sinks/X11VirtualDisplayDesk.hpp"
#include "zoriva/x11/EventRouter.hpp"

namespace zoriva {

// The sink's own answer, without starting anything: nothing runs on the
// loop, so a scheduler that never turns will do.
VirtualDisplayDiagnosis diagnoseVirtualDisplay(x11::X11Connection& connection) {
    ManualScheduler idle;
    x11::EventRouter router(connection);
    const VirtualDisplaySink sink("Zoriva", idle, std::make_unique<X11VirtualDisplayDesk>(connection, router, nullptr));
    const auto reason = sink.unavailabilityReason();
    // An absent reason means available. An unavailable sink keeps its reason, while an available
    // one leaves reason empty.
    return {.isAvailable = !reason,
            .reason = reason.value_or(""),
            .staleMonitors = host::findOurMonitors(connection)};
}

std::string describe(const VirtualDisplayDiagnosis& diagnosis) {
    std::string text = diagnosis.isAvailable ? "Virtual display: available\n"
                                             : fmt::format("Virtual display: unavailable: {}\n", diagnosis.reason);
    // Example: monitors "A" and "B" print "  Stale virtual displays: A, B", and an empty list
    // prints "none".
    text += fmt::format("  Stale virtual displays: {}\n",
                        diagnosis.staleMonitors.empty() ? "none" : fmt::format("{}", fmt::join(diagnosis.staleMonitors, ", ")));
    return text;
}

nlohmann::json toJson(const VirtualDisplayDiagnosis& diagnosis) {
    // staleMonitors becomes a JSON array of strings, which is empty when there are none.
    return {{"available", diagnosis.isAvailable},
            {"reason", diagnosis.reason},
            {"staleMonitors", diagnosis.staleMonitors}};
}

}  // namespace zoriva
