/*
 * Labels keys for a particular keyboard layout and checks whether a piece of text may serve as a
 * label.
 */
#include "zoriva/control/KeyboardLayout.hpp"

#include <algorithm>

namespace zoriva {

// Only layout-dependent keys consult the per-layout labels map; all other keys, and layout keys
// missing from the map, fall back to the US label.
std::string KeyboardLayout::label(KeyCode key) const {
    if (!key.isLayoutDependent())
        return key.usLabel();
    const auto found = labels.find(key);
    return found == labels.end() ? key.usLabel() : found->second;
}

std::optional<std::string> KeyboardLayout::usableLabel(std::string_view text) {
    const auto unusable = [](char c) {
        // Casting first lets the bytes of multibyte UTF-8 characters, which are negative as plain
        // char, pass as usable.
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 32 || byte == 127;
    };
    // U+00A0, the no-break space, is the one non-ASCII blank a layout produces.
    if (text.empty() || std::any_of(text.begin(), text.end(), unusable) ||
        text.find("\xC2\xA0") != std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(text);
}

}  // namespace zoriva
