// The modifier keys of a hotkey, as a set of flags.
#pragma once

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zoriva {

struct HotkeyModifiers {
    std::uint8_t rawValue = 0;

    static const HotkeyModifiers control;  // bit 1, ⌃
    static const HotkeyModifiers option;   // bit 2, ⌥
    static const HotkeyModifiers shift;    // bit 4, ⇧
    static const HotkeyModifiers command;  // bit 8, ⌘

    bool contains(HotkeyModifiers other) const { return (rawValue & other.rawValue) == other.rawValue; }
    bool intersects(HotkeyModifiers other) const { return (rawValue & other.rawValue) != 0; }
    HotkeyModifiers operator|(HotkeyModifiers other) const { return {std::uint8_t(rawValue | other.rawValue)}; }

    // The members' symbols in the order control, option, shift, command: "⌃⌥⇧".
    std::string symbols() const;
    // The members' words on Linux keyboards, in that order: "Ctrl", "Alt",
    // "Shift", "Super".
    std::vector<std::string> words() const;
    // The members' names in that order: "control", "option", "shift", "command".
    std::vector<std::string> names() const;
    // The names in any order; throws std::invalid_argument with
    // "Unknown modifier \"name\"" for any other name.
    static HotkeyModifiers fromNames(const std::vector<std::string>& names);

    bool operator==(const HotkeyModifiers&) const = default;
};

std::ostream& operator<<(std::ostream& out, HotkeyModifiers modifiers);

}  // namespace zoriva
