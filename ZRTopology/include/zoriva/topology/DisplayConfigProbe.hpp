// Reads the raw facts of every lit monitor from mutter's DisplayConfig on the
// session bus (see DisplayConfigDisplays for the mapping), logs what it had
// to leave out, and refuses a reply it cannot read with one logged line and
// an empty list.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include <QDBusConnection>
#include <spdlog/logger.h>

#include "zoriva/foundation/DisplayDescriptor.hpp"
#include "zoriva/topology/RawDisplay.hpp"
#include "zoriva/wayland/MutterDisplayConfig.hpp"

namespace zoriva {

class DisplayConfigProbe {
public:
    explicit DisplayConfigProbe(QDBusConnection bus);

    // One display per lit monitor, in mutter's logical-monitor order; empty
    // when the layout cannot be read. Display numbers are the process's own
    // for each connector. Also refreshes ScreenFacts.
    std::vector<RawDisplay> readRaw();
    // The published form: TopologyBuilder::descriptors over `readRaw`.
    std::vector<DisplayDescriptor> readDisplays(const std::set<std::uint32_t>& virtualIDs);

private:
    wayland::MutterDisplayConfig m_displayConfig;
    std::shared_ptr<spdlog::logger> m_log;
};

}  // namespace zoriva
