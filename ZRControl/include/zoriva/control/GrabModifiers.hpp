// A hotkey's modifiers as X modifier masks: control is Control, option is Alt
// (Mod1), shift is Shift and command is Super (Mod4). Passive grabs match the
// modifier state exactly, so each combination is grabbed once for every state
// of Caps Lock and Num Lock; otherwise a lit Num Lock would stop the hotkeys.
#pragma once

#include <cstdint>
#include <vector>

#include "zoriva/control/HotkeyModifiers.hpp"

namespace zoriva::grab {

inline constexpr std::uint16_t shiftMask = 1 << 0;
inline constexpr std::uint16_t lockMask = 1 << 1;
inline constexpr std::uint16_t controlMask = 1 << 2;
inline constexpr std::uint16_t mod1Mask = 1 << 3;
inline constexpr std::uint16_t mod4Mask = 1 << 6;

std::uint16_t modifierMask(HotkeyModifiers modifiers);

// `mask` with every combination of Caps Lock and Num Lock; `numLockMask` is
// the modifier Num Lock is mapped to, 0 when it is on none.
std::vector<std::uint16_t> lockVariants(std::uint16_t mask, std::uint16_t numLockMask);

// A key event's state reduced to the four modifiers hotkeys are told apart by:
// locks, pointer buttons and the layout group dropped.
std::uint16_t hotkeyState(std::uint16_t state);

}  // namespace zoriva::grab
