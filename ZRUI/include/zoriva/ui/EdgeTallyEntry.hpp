// One edge tally to draw: where it goes, in which colour and number, and its state.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "zoriva/foundation/DisplayDescriptor.hpp"
#include "zoriva/foundation/DisplayID.hpp"
#include "zoriva/foundation/Rect.hpp"
#include "zoriva/foundation/StageSnapshot.hpp"
#include "zoriva/ui/EdgeTallyState.hpp"

namespace zoriva {

struct EdgeTallyEntry {
    DisplayID id{};
    std::uint32_t cgDisplayID = 0;  // the platform's number for the display
    Rect deskFrame{};               // desk points, from the platform's current report
    std::int64_t number = 0;
    std::int64_t colorIndex = 0;
    EdgeTallyState state = EdgeTallyState::hidden;

    // One entry per snapshot tile whose display is among `displays`, in tile order.
    static std::vector<EdgeTallyEntry> entries(const StageSnapshot& snapshot,
                                               const std::vector<DisplayDescriptor>& displays);

    bool operator==(const EdgeTallyEntry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const EdgeTallyEntry& entry);

}  // namespace zoriva
