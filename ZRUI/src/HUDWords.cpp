/*
 * Builds heads-up display text: the hold button label, which offers resume while on hold, and a
 * tile's key help.
 */
#include "zoriva/ui/HUDWords.hpp"

#include "zoriva/ui/DisplayKeyAction.hpp"

namespace zoriva::HUDWords {

std::string_view holdButtonTitle(AirState air) { return air == AirState::hold ? resumeTitle : holdTitle; }

std::string keyHelp(const DisplayTile& tile, bool isSpotlit, AirState air,
                    const std::optional<std::string>& spotlightShortcut,
                    const std::optional<std::string>& shareShortcut) {
    // The tile name comes first, then the action hint; each shortcut line is added only when that
    // shortcut is set.
    std::string help = tile.name + "\n" + DisplayKeyAction::hint(tile, isSpotlit, air);
    if (spotlightShortcut) help += "\nSpotlight: " + *spotlightShortcut;
    if (shareShortcut) help += "\nShare or remove: " + *shareShortcut;
    return help;
}

}  // namespace zoriva::HUDWords
