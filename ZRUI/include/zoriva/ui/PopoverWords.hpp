// The tray popover's own words; the air, Follow and Lens words come from
// their presentation functions.
#pragma once

#include <string_view>

namespace zoriva::PopoverWords {

inline constexpr std::string_view waitingForFirstFrame = "Waiting for the first frame";
inline constexpr std::string_view previewTitle = "What the call receives";
inline constexpr std::string_view followTitle = "Follow";
inline constexpr std::string_view lensTitle = "Lens";
inline constexpr std::string_view hudSwitch = "HUD";
inline constexpr std::string_view hudHelp = "Show or hide the director HUD";
inline constexpr std::string_view openMainWindow = "Open Zoriva";
inline constexpr std::string_view quit = "Quit Zoriva";
// The restore button's help in panic, where the hold matters most.
inline constexpr std::string_view panicRestoreHelp = "Everything is blanked. Hold for half a second to restore";

}  // namespace zoriva::PopoverWords
