// Key combinations as desktops write them in their settings: GTK accelerators
// ("<Primary><Alt>t", GNOME, Cinnamon, MATE and Xfce) and Qt key sequences
// ("Ctrl+Alt+L", KDE). Keys Zoriva cannot bind (media keys, the keypad) and
// modifiers it does not use give none, as does anything malformed.
#pragma once

#include <optional>
#include <string_view>

#include "zoriva/control/KeyCombination.hpp"

namespace zoriva {

std::optional<KeyCombination> gtkAccelerator(std::string_view text);
std::optional<KeyCombination> qtKeySequence(std::string_view text);

}  // namespace zoriva
