// Where a key position sits on an X keyboard: the XKB key name of the
// position ("AC01" for the US A), which the keymap turns into the X key code
// whatever the layout. Names follow the xkeyboard-config keycodes; Tab, Return
// and the others have names of their own ("TAB", "RTRN").
#pragma once

#include <optional>
#include <string_view>

#include "zoriva/control/KeyCode.hpp"

namespace zoriva {

// None for a code that names no key position.
std::optional<std::string_view> xkbKeyName(KeyCode key);
// The key position of an XKB key name; none for a key that is not one of ours.
std::optional<KeyCode> keyCodeOfXkbName(std::string_view name);

}  // namespace zoriva
