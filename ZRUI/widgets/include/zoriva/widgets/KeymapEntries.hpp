// The key list's lines from the hotkey centre's bindings and conflicts.
#pragma once

#include <string>
#include <vector>

#include "zoriva/control/HotkeyBinding.hpp"
#include "zoriva/control/HotkeyConflict.hpp"
#include "zoriva/ui/KeymapEntry.hpp"

namespace zoriva {

// "Taken by another application", "Needs Ctrl, Alt or Super", ...
std::string conflictWords(const HotkeyConflict& conflict);
// Why the keys the presenter pressed were not kept: "Ctrl+Alt+F1 not kept: taken by the system".
std::string refusalWords(const HotkeyConflict& conflict);

// One entry per binding, in order, each with the words of its conflict if it has one.
std::vector<KeymapEntry> keymapEntries(const std::vector<HotkeyBinding>& bindings,
                                       const std::vector<HotkeyConflict>& conflicts);

}  // namespace zoriva
