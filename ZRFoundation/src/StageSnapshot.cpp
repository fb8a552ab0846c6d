/*
 * Prints a stage snapshot field by field. spotlightTile looks up the spotlight ID among the
 * snapshot's tiles.
 */
#include "zoriva/foundation/StageSnapshot.hpp"

#include <algorithm>

#include "zoriva/foundation/OrNone.hpp"

namespace zoriva {

std::optional<DisplayTile> StageSnapshot::spotlightTile() const {
    // Both cases give nullopt: no spotlight at all, or a spotlight ID that matches no tile. If
    // several tiles share the ID, the first one wins.
    if (!spotlight) return std::nullopt;
    const auto found = std::find_if(tiles.begin(), tiles.end(),
                                    [&](const DisplayTile& tile) { return tile.id == *spotlight; });
    if (found == tiles.end()) return std::nullopt;
    return *found;
}

std::ostream& operator<<(std::ostream& out, const StageSnapshot& snapshot) {
    out << "StageSnapshot(" << snapshot.air << " " << snapshot.layout << " follow "
        << snapshot.follow << " lens " << snapshot.lens << (snapshot.isLensActive ? " active" : "")
        << (snapshot.isSpotlightLocked ? " locked" : "") << ", spotlight "
        << OrNone{snapshot.spotlight} << ", canvas " << snapshot.canvas << ", suggestion "
        << OrNone{snapshot.suggestion} << (snapshot.isDeskLiftOn ? ", lift" : "")
        << ", slate code " << OrNone{snapshot.slateCode} << ", tiles [";
    // Each tile is printed on its own indented line inside the brackets.
    for (const DisplayTile& tile : snapshot.tiles) out << "\n  " << tile;
    return out << "])";
}

}  // namespace zoriva
