/*
 * Implements HotkeyModifiers as a four-bit set, with conversions to symbols, stored names and
 * display words. One table pairs each modifier's bit with its three spellings. Every conversion
 * walks that table in order, so output always lists control, option, shift, command in that order,
 * however the set was built. fromNames is the inverse of names and rejects anything else.
 */
#include "zoriva/control/HotkeyModifiers.hpp"

#include <array>
#include <string_view>

namespace zoriva {

namespace {

struct Member {
    HotkeyModifiers flag;
    std::string_view symbol;
    std::string_view name;
    std::string_view word;
};

// The bits here must stay equal to the constants defined below, or the conversions would disagree
// with contains.
constexpr std::array<Member, 4> members{{
    {{1}, "⌃", "control", "Ctrl"},
    {{2}, "⌥", "option", "Alt"},
    {{4}, "⇧", "shift", "Shift"},
    {{8}, "⌘", "command", "Super"},
}};

}  // namespace

const HotkeyModifiers HotkeyModifiers::control{1};
const HotkeyModifiers HotkeyModifiers::option{2};
const HotkeyModifiers HotkeyModifiers::shift{4};
const HotkeyModifiers HotkeyModifiers::command{8};

// For example, control|shift gives "⌃⇧".
std::string HotkeyModifiers::symbols() const {
    std::string text;
    for (const Member& member : members) {
        if (contains(member.flag)) text += member.symbol;
    }
    return text;
}

std::vector<std::string> HotkeyModifiers::words() const {
    std::vector<std::string> result;
    for (const Member& member : members) {
        if (contains(member.flag)) result.emplace_back(member.word);
    }
    return result;
}

// These are the stored form that to_json writes and fromNames reads back.
std::vector<std::string> HotkeyModifiers::names() const {
    std::vector<std::string> result;
    for (const Member& member : members) {
        if (contains(member.flag)) result.emplace_back(member.name);
    }
    return result;
}

// Matching is exact and case-sensitive. Repeated names are harmless because the flags are ORed,
// and an empty list gives no modifiers. The first unknown name throws std::invalid_argument.
HotkeyModifiers HotkeyModifiers::fromNames(const std::vector<std::string>& names) {
    HotkeyModifiers result;
    for (const std::string& name : names) {
        bool known = false;
        for (const Member& member : members) {
            if (member.name == name) {
                result = result | member.flag;
                known = true;
            }
        }
        if (!known) throw std::invalid_argument("Unknown modifier \"" + name + "\"");
    }
    return result;
}

std::ostream& operator<<(std::ostream& out, HotkeyModifiers modifiers) {
    // An empty set prints as "no modifiers" rather than as an empty string.
    return out << (modifiers.rawValue == 0 ? "no modifiers" : modifiers.symbols());
}

}  // namespace zoriva
