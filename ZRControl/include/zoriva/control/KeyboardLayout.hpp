// The labels of the keys on the keyboard layout currently selected. The
// platform fills it from its keymap; a key without a usable label there keeps
// its US label.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "zoriva/control/KeyCode.hpp"

namespace zoriva {

struct KeyboardLayout {
    // Only layout-dependent keys are looked up here.
    std::unordered_map<KeyCode, std::string> labels{};

    // The key's label on this layout, else its US label.
    std::string label(KeyCode key) const;

    // `text` (what the key types without modifiers, upper-cased) as a label;
    // none when it is empty or holds white space or a control character.
    static std::optional<std::string> usableLabel(std::string_view text);

    bool operator==(const KeyboardLayout&) const = default;
};

}  // namespace zoriva
