/*
 * Decides what pressing a display key does and words the matching hint; the branches of hint()
 * follow the same order of checks as intent().
 */
#include "zoriva/ui/DisplayKeyAction.hpp"

namespace zoriva::DisplayKeyAction {

std::optional<UserIntent> intent(const DisplayTile& tile, DisplayKeyGesture gesture, AirState air) {
    // Never-shared tiles ignore both gestures.
    if (tile.isNeverShare) return std::nullopt;
    // The secondary gesture toggles sharing in any air state.
    if (gesture == DisplayKeyGesture::secondary) return zoriva::intent::SetShared{tile.id, !tile.isShared};
    // A primary press spotlights a shared tile; it adds an unshared tile only on the slate and
    // does nothing in live, hold or panic.
    if (tile.isShared) return zoriva::intent::Spotlight{tile.id};
    if (air == AirState::slate) return zoriva::intent::SetShared{tile.id, true};
    return std::nullopt;
}

std::string hint(const DisplayTile& tile, bool isSpotlit, AirState air) {
    const std::string number = std::to_string(tile.number);
    if (tile.isNeverShare) return "Display " + number + " is never shared";
    // Checked before the shared test, so a spotlit tile always gets this wording.
    if (isSpotlit) return "Display " + number + " is the spotlight. Alt-click to remove it";
    if (!tile.isShared) {
        return air == AirState::slate ? "Display " + number + " is off. Click to share it"
                                      : "Display " + number + " is off. Alt-click to add it while live";
    }
    return "Spotlight display " + number + ". Alt-click to remove it";
}

}  // namespace zoriva::DisplayKeyAction
