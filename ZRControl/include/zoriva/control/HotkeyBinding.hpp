// A hotkey: a key combination, the intent it raises and its title. Stored as
// JSON {"key": code, "modifiers": [names], "intent": token, "title": text}.
#pragma once

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "zoriva/control/HotkeyModifiers.hpp"
#include "zoriva/control/KeyCode.hpp"
#include "zoriva/control/KeyCombination.hpp"
#include "zoriva/control/KeyboardLayout.hpp"
#include "zoriva/foundation/UserIntent.hpp"

namespace zoriva {

struct HotkeyBinding {
    // A stored binding that cannot be read back; `what()` says why, as
    // "Unknown intent \"token\"" or "Unknown modifier \"name\"" for those two.
    class DecodingError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    KeyCode key{};
    HotkeyModifiers modifiers{};
    UserIntent intent{};
    std::string title{};

    HotkeyBinding() = default;
    // Without a title, the intent's default title.
    HotkeyBinding(KeyCode key, HotkeyModifiers modifiers, UserIntent intent,
                  std::optional<std::string> title = std::nullopt);

    KeyCombination combination() const { return {key, modifiers}; }
    // The modifier words and the key's US label: "Ctrl+Alt+1", "Ctrl+Alt+Shift+Space".
    std::string displayString() const;
    // The same with the key's label on `layout`: "Ctrl+Alt+Y" for the US Z
    // position on a German layout.
    std::string displayStringForCurrentLayout(const KeyboardLayout& layout) const;

    // What the interface calls an intent when nobody named it.
    static std::string defaultTitle(const UserIntent& intent);

    bool operator==(const HotkeyBinding&) const = default;
};

void to_json(nlohmann::json& json, const HotkeyBinding& binding);
// Throws HotkeyBinding::DecodingError.
void from_json(const nlohmann::json& json, HotkeyBinding& binding);

std::ostream& operator<<(std::ostream& out, const HotkeyBinding& binding);

}  // namespace zoriva
