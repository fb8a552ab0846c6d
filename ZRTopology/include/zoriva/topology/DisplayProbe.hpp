// Reads the raw facts of every display RandR shows (see RandrDisplays for the
// mapping) and logs what it had to leave out.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include <spdlog/logger.h>

#include "zoriva/foundation/DisplayDescriptor.hpp"
#include "zoriva/topology/RawDisplay.hpp"
#include "zoriva/x11/X11Connection.hpp"

namespace zoriva {

class DisplayProbe {
public:
    // The connection must outlive the probe; `pixelsPerPoint` gives the
    // desktop's scale at each read.
    explicit DisplayProbe(x11::X11Connection& connection,
                          std::function<double()> pixelsPerPoint = [] { return 1.0; });

    // One display per lit output in the order of the screen resources;
    // empty when RandR cannot be read. Also refreshes ScreenFacts.
    std::vector<RawDisplay> readRaw();
    // The published form: TopologyBuilder::descriptors over `readRaw`.
    std::vector<DisplayDescriptor> readDisplays(const std::set<std::uint32_t>& virtualIDs);

private:
    x11::X11Connection& m_connection;
    std::function<double()> m_pixelsPerPoint;
    std::shared_ptr<spdlog::logger> m_log;
};

}  // namespace zoriva
