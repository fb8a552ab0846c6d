// What differs between two published display lists, keyed by identity; used
// for the log line of a refresh.
#pragma once

#include <ostream>
#include <vector>

#include "zoriva/foundation/DisplayDescriptor.hpp"
#include "zoriva/foundation/DisplayID.hpp"

namespace zoriva {

struct TopologyChange {
    std::vector<DisplayID> added{};    // in the new list only, in new-list order
    std::vector<DisplayID> removed{};  // in the old list only, in old-list order
    std::vector<DisplayID> changed{};  // in both with any field different, in new-list order

    TopologyChange() = default;
    // An identity listed twice in one list counts by its first descriptor.
    TopologyChange(const std::vector<DisplayDescriptor>& from, const std::vector<DisplayDescriptor>& to);

    bool operator==(const TopologyChange&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TopologyChange& change);

}  // namespace zoriva
