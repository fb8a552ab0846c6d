// Whether the presenter asked the desktop for no animations: KDE's
// AnimationDurationFactor of 0 in kdeglobals, or GNOME's enable-animations
// set to false. Fades and slides are skipped then.
#pragma once

#include <string_view>

namespace zoriva::ReducedMotion {

// The text of kdeglobals: true when its [KDE] group sets AnimationDurationFactor to 0.
bool fromKdeGlobals(std::string_view text);
// The output of `gsettings get org.gnome.desktop.interface enable-animations`.
bool fromGnomeAnimations(std::string_view output);

// Reads kdeglobals from the configuration directory and asks gsettings,
// when it is installed, waiting at most a fraction of a second; a desktop
// that says nothing wants its animations.
bool isRequestedByDesktop();

}  // namespace zoriva::ReducedMotion
