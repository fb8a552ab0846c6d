// The output that shows the Stage on a virtual display of its own, as the
// Stage engine drives it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "zoriva/sinks/StageSink.hpp"
#include "zoriva/sinks/VirtualDisplayInterruption.hpp"

namespace zoriva {

class VirtualDisplayOutput : public StageSink {
public:
    // Called after an interruption has stopped the output.
    std::function<void(VirtualDisplayInterruption)> onInterruption;

    // Why no virtual display can be made here; none when one can.
    virtual std::optional<std::string> unavailabilityReason() const = 0;
    // The platform's number for the virtual display while it runs.
    virtual std::optional<std::uint32_t> cgDisplayID() const = 0;
    // Whether the display numbered `cgDisplayID` is one this application made,
    // running or still going away.
    virtual bool isOwnDisplay(std::uint32_t cgDisplayID) const = 0;
};

}  // namespace zoriva
