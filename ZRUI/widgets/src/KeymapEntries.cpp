/*
 * Turns hotkey bindings and their conflicts into keymap rows and short phrases for the settings
 * view. Each binding becomes one row carrying its title and display string, plus a conflict phrase
 * when one matches.
 */
#include "zoriva/widgets/KeymapEntries.hpp"

#include <algorithm>
#include <cctype>

#include "zoriva/foundation/Overloaded.hpp"

namespace zoriva {

std::string conflictWords(const HotkeyConflict& conflict) {
    return std::visit(
        Overloaded{
            [](const conflict::Refused&) -> std::string { return "Refused by the X server"; },
            [](const conflict::MissingModifier&) -> std::string { return "Needs Ctrl, Alt or Super"; },
            [](const conflict::Duplicate&) -> std::string { return "Used twice"; },
            [&](const conflict::SystemShortcut&) -> std::string {
                // A system shortcut reads as a second registration when isRegistered is set, and
                // as taken otherwise.
                return conflict.isRegistered ? "Also a desktop shortcut" : "Taken by the system";
            },
            [](const conflict::OtherApplication&) -> std::string { return "Taken by another application"; },
        },
        conflict.reason);
}

std::string refusalWords(const HotkeyConflict& conflict) {
    // A duplicate gets a longer phrase that reads better after "not kept: ".
    std::string reason = std::holds_alternative<conflict::Duplicate>(conflict.reason)
                             ? std::string("already used by another key")
                             : conflictWords(conflict);
    // Lowercases the first letter to continue the sentence, for example "<keys> not kept: taken by
    // another application". Every phrase here is non-empty, so front() is valid.
    reason.front() = char(std::tolower(static_cast<unsigned char>(reason.front())));
    return conflict.binding.displayString() + " not kept: " + reason;
}

std::vector<KeymapEntry> keymapEntries(const std::vector<HotkeyBinding>& bindings,
                                       const std::vector<HotkeyConflict>& conflicts) {
    std::vector<KeymapEntry> entries;
    entries.reserve(bindings.size());
    for (const HotkeyBinding& binding : bindings) {
        KeymapEntry entry{binding.title, binding.displayString(), std::nullopt};
        // Only the first conflict matching the binding is shown. The search is linear for each
        // binding.
        const auto conflict = std::find_if(conflicts.begin(), conflicts.end(),
                                           [&](const HotkeyConflict& c) { return c.binding == binding; });
        if (conflict != conflicts.end()) entry.conflict = conflictWords(*conflict);
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace zoriva
