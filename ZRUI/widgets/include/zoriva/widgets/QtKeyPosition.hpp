// A key event's key and modifiers as a hotkey combination. Without the
// platform's key code, the key position is read from Qt's key as a US
// keyboard places it (Shift+1 gives Qt's "!", still the 1 key).
#pragma once

#include <optional>

#include <QKeyEvent>

#include "zoriva/control/KeyCombination.hpp"

namespace zoriva {

// None for keys without a position of ours (modifiers alone, the keypad, media keys).
std::optional<KeyCode> usKeyPosition(int qtKey);
HotkeyModifiers hotkeyModifiers(Qt::KeyboardModifiers modifiers);

}  // namespace zoriva
