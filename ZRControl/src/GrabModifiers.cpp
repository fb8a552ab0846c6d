/*
 * Translates hotkey modifiers into the display server's modifier masks for key grabs, and reduces
 * event states back to them. modifierMask gives the mask to grab. lockVariants gives the extra
 * masks needed so that Caps Lock and Num Lock do not keep a grab from matching. hotkeyState strips
 * an event's state down to the four hotkey modifiers before comparison.
 */
#include "zoriva/control/GrabModifiers.hpp"

#include <algorithm>

namespace zoriva::grab {

std::uint16_t modifierMask(HotkeyModifiers modifiers) {
    std::uint16_t mask = 0;
    if (modifiers.contains(HotkeyModifiers::control))
        mask |= controlMask;
    if (modifiers.contains(HotkeyModifiers::option))
        mask |= mod1Mask;
    if (modifiers.contains(HotkeyModifiers::shift))
        mask |= shiftMask;
    if (modifiers.contains(HotkeyModifiers::command))
        mask |= mod4Mask;
    return mask;
}

// Yields the mask with no lock, with Caps Lock, with Num Lock and with both, dropping repeats.
// With numLockMask 0, the result is just [mask, mask|lockMask].
std::vector<std::uint16_t> lockVariants(std::uint16_t mask, std::uint16_t numLockMask) {
    std::vector<std::uint16_t> variants;
    for (const std::uint16_t locks :
         {std::uint16_t(0), lockMask, numLockMask, std::uint16_t(lockMask | numLockMask)}) {
        const auto variant = std::uint16_t(mask | locks);
        if (std::find(variants.begin(), variants.end(), variant) == variants.end())
            variants.push_back(variant);
    }
    return variants;
}

std::uint16_t hotkeyState(std::uint16_t state) {
    // Lock bits and all other bits are cleared, so a press with Caps Lock on matches the same
    // hotkey as one without it.
    return state & (shiftMask | controlMask | mod1Mask | mod4Mask);
}

}  // namespace zoriva::grab
