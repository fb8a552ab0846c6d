/*
 * Rate-limits arrangements: admit forgets times older than window and refuses once limit recent
 * times remain.
 */
#include "zoriva/sinks/RecentArrangements.hpp"

#include <algorithm>

namespace zoriva {

bool RecentArrangements::admit(double now) {
    std::erase_if(m_times, [&](double time) { return now - time > window; });
    if (m_times.size() >= limit) return false;
    m_times.push_back(now);
    return true;
}

}  // namespace zoriva
