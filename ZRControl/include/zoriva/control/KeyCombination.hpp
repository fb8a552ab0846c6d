// A key with its modifiers: what a hotkey is registered as.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>

#include "zoriva/control/HotkeyModifiers.hpp"
#include "zoriva/control/KeyCode.hpp"
#include "zoriva/foundation/Hashing.hpp"

namespace zoriva {

// Two combinations are equal only when both the key and the modifier flags match; the hash below
// mixes exactly these two fields, so equal combinations always hash alike.
struct KeyCombination {
    KeyCode key{};
    HotkeyModifiers modifiers{};

    bool operator==(const KeyCombination&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const KeyCombination& combination) {
    // Modifier symbols, then the key's US label: control and option on the one key prints "⌃⌥1".
    return out << combination.modifiers.symbols() << combination.key.usLabel();
}

}  // namespace zoriva

template <>
struct std::hash<zoriva::KeyCombination> {
    std::size_t operator()(const zoriva::KeyCombination& combination) const noexcept {
        // Seeded at zero, then the key and the modifiers are folded in.
        std::size_t seed = 0;
        zoriva::hashCombine(seed, combination.key.rawValue);
        zoriva::hashCombine(seed, combination.modifiers.rawValue);
        return seed;
    }
};
