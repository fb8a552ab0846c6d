// The director HUD's own words; the air, layout, Lens, Follow and display
// words it shows come from the presentation functions shared with every surface.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "zoriva/foundation/AirState.hpp"
#include "zoriva/foundation/DisplayTile.hpp"

namespace zoriva::HUDWords {

inline constexpr std::string_view panelTitle = "Zoriva director HUD";

inline constexpr std::string_view holdTitle = "Hold: freeze the picture viewers see";
inline constexpr std::string_view resumeTitle = "Resume the live picture";

inline constexpr std::string_view panicTitle = "Panic: blank everything at once";
inline constexpr std::string_view panicHelp = "Blanks every display immediately";
inline constexpr std::string_view restoreTitle = "Restore from panic";
inline constexpr std::string_view restoreHelp = "Everything is blanked. Hold for half a second to restore";

inline constexpr std::string_view layoutTitle = "Layout";
inline constexpr std::string_view lensTitle = "Lens";
inline constexpr std::string_view followTitle = "Follow";
inline constexpr std::string_view spotlightLocked = "Spotlight locked";
inline constexpr std::string_view unlockSpotlight = "Unlock Spotlight";

inline constexpr std::string_view readabilityHelp =
    "How 13 pt text on the spotlit display reaches viewers, in stream pixels per point. "
    "0.75 is the reading floor";

inline constexpr std::string_view removeFromShare = "Remove from the share";
inline constexpr std::string_view addToShare = "Add to the share";
inline constexpr std::string_view spotlightDisplay = "Spotlight this display";
inline constexpr std::string_view blankDisplay = "Blank this display";
inline constexpr std::string_view neverShareDisplay = "Never share this display";

// The hold button's title for the air state: resume while held.
std::string_view holdButtonTitle(AirState air);

// The display key's help: the display's name, what a click does, then the
// shortcuts that spotlight the display and that share or remove it, each on
// its own line; a shortcut the presenter has not bound is left out.
std::string keyHelp(const DisplayTile& tile, bool isSpotlit, AirState air,
                    const std::optional<std::string>& spotlightShortcut,
                    const std::optional<std::string>& shareShortcut);

}  // namespace zoriva::HUDWords
