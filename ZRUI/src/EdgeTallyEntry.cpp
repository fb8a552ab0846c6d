/*
 * Builds the edge-tally list by pairing each snapshot tile with the display descriptor of the same
 * id, carrying the system display id, frame, number, colour index and tally state.
 */
#include "zoriva/ui/EdgeTallyEntry.hpp"

#include <algorithm>

namespace zoriva {

std::vector<EdgeTallyEntry> EdgeTallyEntry::entries(const StageSnapshot& snapshot,
                                                    const std::vector<DisplayDescriptor>& displays) {
    std::vector<EdgeTallyEntry> result;
    // The result follows the order of snapshot.tiles.
    for (const DisplayTile& tile : snapshot.tiles) {
        const auto display = std::find_if(displays.begin(), displays.end(),
                                          [&](const DisplayDescriptor& d) { return d.id == tile.id; });
        // Tiles with no matching descriptor are skipped, so the list can be shorter than the
        // tiles; if ids repeat, the first matching descriptor is used.
        if (display == displays.end()) continue;
        result.push_back({tile.id, display->cgDisplayID, display->frame, tile.number, tile.colorIndex,
                          edgeTallyState(tile, snapshot.air)});
    }
    return result;
}

std::ostream& operator<<(std::ostream& out, const EdgeTallyEntry& entry) {
    return out << "EdgeTallyEntry(" << entry.id << " #" << entry.number << " cg "
               << entry.cgDisplayID << " at " << entry.deskFrame << ", colour " << entry.colorIndex
               << ", " << entry.state << ")";
}

}  // namespace zoriva
