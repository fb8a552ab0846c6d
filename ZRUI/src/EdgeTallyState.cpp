/*
 * Chooses the edge tally for a tile and gives its word.
 */
#include "zoriva/ui/EdgeTallyState.hpp"

namespace zoriva {

EdgeTallyState edgeTallyState(const DisplayTile& tile, AirState air) {
    // Nothing shows on the slate or for locked, unshared or off tiles.
    if (air == AirState::slate || tile.isNeverShare || !tile.isShared || tile.role == TileRole::off) {
        return EdgeTallyState::hidden;
    }
    if (tile.isBlanked || air == AirState::panic) return EdgeTallyState::blank;
    // Held tiles hide here, unlike in displayStatus, but blank and panic are checked first, so a
    // held tile that is blanked shows BLANK.
    if (tile.role == TileRole::held) return EdgeTallyState::hidden;
    if (tile.role == TileRole::context) return EdgeTallyState::seen;
    return EdgeTallyState::live;
}

std::string_view word(EdgeTallyState state) {
    // Indexed by the state's numeric value; the first entry is empty and the others are the words
    // in enumerator order.
    constexpr std::array<std::string_view, 4> words{"", "LIVE", "SEEN", "BLANK"};
    return words[static_cast<std::size_t>(state)];
}

}  // namespace zoriva
