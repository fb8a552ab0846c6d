/*
 * Reads the displays from mutter over D-Bus and converts them with readDisplayConfig, using one
 * connector numbering shared by the whole process. Problems are logged, the screen facts are
 * stored through ScreenFacts::remember, and the raw displays are returned as they are or passed
 * through TopologyBuilder to become descriptors.
 */
#include "zoriva/topology/DisplayConfigProbe.hpp"

#include <mutex>

#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/topology/DisplayConfigDisplays.hpp"
#include "zoriva/topology/ScreenFacts.hpp"
#include "zoriva/topology/TopologyBuilder.hpp"

namespace zoriva {

namespace {

// One numbering per process, so every probe and the capture that follows
// agree on which number is which connector.
struct SharedNumbers {
    std::mutex mutex;  // guards `numbers`
    ConnectorNumbers numbers;
};

SharedNumbers& sharedNumbers() {
    // A function-local static, built once on first use; C++ makes that first initialisation
    // thread-safe.
    static SharedNumbers shared;
    return shared;
}

}  // namespace

DisplayConfigProbe::DisplayConfigProbe(QDBusConnection bus)
    : m_displayConfig(std::move(bus)), m_log(ZRLog::logger("topology")) {}

std::vector<RawDisplay> DisplayConfigProbe::readRaw() {
    const wayland::CurrentStateReading state = m_displayConfig.currentState();
    // A refused read logs and returns an empty list, leaving the stored screen facts untouched.
    if (!state.state) {
        m_log->error("Cannot read the displays from mutter: {}", state.refusal);
        return {};
    }
    DisplayConfigReading reading;
    {
        // The lock covers only the conversion, so probes on different threads never use `numbers`
        // at the same time.
        const std::lock_guard lock(sharedNumbers().mutex);
        reading = readDisplayConfig(*state.state, sharedNumbers().numbers);
    }
    for (const std::string& problem : reading.problems) m_log->error("{}", problem);
    // Facts are replaced even when every monitor was refused, which can leave an empty set.
    ScreenFacts::remember(std::move(reading.facts));
    return std::move(reading.displays);
}

std::vector<DisplayDescriptor> DisplayConfigProbe::readDisplays(const std::set<std::uint32_t>& virtualIDs) {
    return TopologyBuilder::descriptors(readRaw(), virtualIDs);
}

}  // namespace zoriva
