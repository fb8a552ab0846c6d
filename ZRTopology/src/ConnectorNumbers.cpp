/*
 * A new connector gets one plus the count already seen; a known connector keeps its number.
 */
#include "zoriva/topology/ConnectorNumbers.hpp"

namespace zoriva {

std::uint32_t ConnectorNumbers::numberOf(const std::string& connector) {
    const auto [entry, added] = m_numbers.try_emplace(connector, std::uint32_t(m_numbers.size() + 1));
    return entry->second;
}

}  // namespace zoriva
