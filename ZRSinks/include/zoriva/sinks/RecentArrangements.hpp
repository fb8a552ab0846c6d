// The re-parking allowance of the virtual display: at most four arrangements
// in any ten seconds, the one made at start included, so a desk that keeps
// changing cannot make the display jump about without end.
#pragma once

#include <cstddef>
#include <vector>

namespace zoriva {

class RecentArrangements {
public:
    static constexpr double window = 10;  // seconds
    static constexpr std::size_t limit = 4;

    // Forgets every arrangement; with `arrangedAt`, remembers that one.
    void reset() { m_times.clear(); }
    void reset(double arrangedAt) { m_times.assign(1, arrangedAt); }
    // Forgets arrangements more than `window` seconds before `now`; then,
    // when fewer than `limit` remain, records one at `now` and allows it.
    bool admit(double now);

    const std::vector<double>& times() const { return m_times; }

private:
    std::vector<double> m_times;  // media-clock seconds, oldest first
};

}  // namespace zoriva
