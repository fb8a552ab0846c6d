// Whether the desktop asks applications to leave animations out: GNOME's
// "enable-animations" switched off, or KDE's animation speed set to instant.
// The HUD then changes its opacity at once instead of fading.
#pragma once

#include <optional>
#include <string_view>

namespace zoriva::DesktopMotion {

// From the settings' texts as the desktop stores them, none when a desktop
// has not set its own: gsettings prints "true" or "false", kdeglobals keeps a
// decimal factor (0 is instant). Anything else is ignored.
bool reducesMotion(std::optional<std::string_view> gnomeEnableAnimations,
                   std::optional<std::string_view> kdeAnimationDurationFactor);

// Reads both from the running desktop. Asks gsettings, so it may wait up to
// a quarter of a second: read it once at start, not per frame.
bool desktopReducesMotion();

}  // namespace zoriva::DesktopMotion
