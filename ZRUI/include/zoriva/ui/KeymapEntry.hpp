// One line of the key list: what a hotkey does, its keys, and why it may not work.
#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace zoriva {

struct KeymapEntry {
    std::string title{};                   // "Go live or back to the slate"
    std::string keys{};                    // "Ctrl+Alt+Return"
    std::optional<std::string> conflict{};  // "Taken by another application"

    bool operator==(const KeymapEntry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const KeymapEntry& entry);

}  // namespace zoriva
