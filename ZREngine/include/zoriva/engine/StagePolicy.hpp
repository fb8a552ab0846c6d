// Small decisions the Stage engine takes on plain values.
#pragma once

#include <optional>
#include <vector>

#include "zoriva/foundation/DisplayDescriptor.hpp"
#include "zoriva/foundation/Rect.hpp"

namespace zoriva {

struct StagePolicy {
    // The display whose frame shares the most area with `rect` (desk points);
    // the earlier display wins a tie; none when no frame shares any area.
    static std::optional<DisplayDescriptor> displayHolding(
        const Rect& rect, const std::vector<DisplayDescriptor>& displays);
};

}  // namespace zoriva
