/*
 * Reads the displays through X11 RandR, logs every problem from both the state read and the
 * conversion, stores the screen facts and returns raw displays or, through TopologyBuilder,
 * descriptors.
 */
#include "zoriva/topology/DisplayProbe.hpp"

#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/topology/RandrDisplays.hpp"
#include "zoriva/topology/RandrProbe.hpp"
#include "zoriva/topology/ScreenFacts.hpp"
#include "zoriva/topology/TopologyBuilder.hpp"

namespace zoriva {

DisplayProbe::DisplayProbe(x11::X11Connection& connection, std::function<double()> pixelsPerPoint)
    : m_connection(connection), m_pixelsPerPoint(std::move(pixelsPerPoint)), m_log(ZRLog::logger("topology")) {}

std::vector<RawDisplay> DisplayProbe::readRaw() {
    std::vector<std::string> problems;
    const std::optional<RandrState> state = readRandrState(m_connection, problems);
    // m_pixelsPerPoint is asked on every read. When the state cannot be read, an empty reading is
    // used, so the result is an empty list.
    RandrReading reading = state ? readRandr(*state, m_pixelsPerPoint()) : RandrReading{};
    problems.insert(problems.end(), reading.problems.begin(), reading.problems.end());
    for (const std::string& problem : problems) m_log->error("{}", problem);
    // A failed read keeps the last stored facts rather than clearing them.
    if (state) ScreenFacts::remember(std::move(reading.facts));
    return std::move(reading.displays);
}

std::vector<DisplayDescriptor> DisplayProbe::readDisplays(const std::set<std::uint32_t>& virtualIDs) {
    return TopologyBuilder::descriptors(readRaw(), virtualIDs);
}

}  // namespace zoriva
