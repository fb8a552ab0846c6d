/*
 * Builds hotkey bindings, renders them as text, and encodes and decodes them as JSON objects with
 * key, modifiers, intent and title. Decoding checks each field in turn and turns any failure into
 * a HotkeyBinding::DecodingError whose message names the field. The title is optional on input;
 * when absent, the constructor fills in defaultTitle for the intent.
 */
#include "zoriva/control/HotkeyBinding.hpp"

#include <limits>

#include <nlohmann/json.hpp>

#include "zoriva/control/IntentToken.hpp"

namespace zoriva {

namespace {

using nlohmann::json;

const json& member(const json& object, const char* key) {
    const auto found = object.find(key);
    // A missing key throws rather than taking a default, so every decoding failure surfaces as
    // DecodingError.
    if (found == object.end()) throw HotkeyBinding::DecodingError(std::string("missing \"") + key + "\"");
    return *found;
}

KeyCode keyCode(const json& value) {
    // is_number_unsigned is false for negative and floating-point values. The bound check rejects
    // values such as 70000, which do not fit in 16 bits.
    if (!value.is_number_unsigned() || value.get<std::uint64_t>() > std::numeric_limits<std::uint16_t>::max()) {
        throw HotkeyBinding::DecodingError("\"key\" is not a key code");
    }
    return KeyCode{value.get<std::uint16_t>()};
}

// Every element must be a string; the first non-string aborts the whole list.
std::vector<std::string> texts(const json& value, const char* key) {
    if (!value.is_array()) throw HotkeyBinding::DecodingError(std::string("\"") + key + "\" is not a list");
    std::vector<std::string> result;
    for (const json& element : value) {
        if (!element.is_string()) throw HotkeyBinding::DecodingError(std::string("\"") + key + "\" holds a non-text");
        result.push_back(element.get<std::string>());
    }
    return result;
}

std::string text(const json& value, const char* key) {
    if (!value.is_string()) throw HotkeyBinding::DecodingError(std::string("\"") + key + "\" is not a text");
    return value.get<std::string>();
}

}  // namespace

HotkeyBinding::HotkeyBinding(KeyCode key, HotkeyModifiers modifiers, UserIntent intent,
                             std::optional<std::string> title)
    : key(key), modifiers(modifiers), intent(std::move(intent)) {
    // An absent title is replaced by defaultTitle(intent), while an empty string is kept as given.
    // this->intent is used because the intent parameter has already been moved from.
    this->title = title ? std::move(*title) : defaultTitle(this->intent);
}

// Labels the key with a default-constructed KeyboardLayout.
std::string HotkeyBinding::displayString() const { return displayStringForCurrentLayout(KeyboardLayout{}); }

std::string HotkeyBinding::displayStringForCurrentLayout(const KeyboardLayout& layout) const {
    std::string text;
    // Modifiers come in table order, so control plus shift on a key labelled Q reads
    // "Ctrl+Shift+Q".
    for (const std::string& word : modifiers.words()) text += word + "+";
    return text + layout.label(key);
}

void to_json(nlohmann::json& json, const HotkeyBinding& binding) {
    // The title is always written, so a decoded binding keeps it instead of falling back to the
    // default title.
    json = {{"key", binding.key.rawValue},
            {"modifiers", binding.modifiers.names()},
            {"intent", IntentToken::string(binding.intent)},
            {"title", binding.title}};
}

void from_json(const nlohmann::json& json, HotkeyBinding& binding) {
    if (!json.is_object()) throw HotkeyBinding::DecodingError("a binding is not an object");
    const KeyCode key = keyCode(member(json, "key"));
    HotkeyModifiers modifiers;
    try {
        // fromNames signals an unknown name with std::invalid_argument. Rewrapping it keeps
        // DecodingError the single exception callers need to catch.
        modifiers = HotkeyModifiers::fromNames(texts(member(json, "modifiers"), "modifiers"));
    } catch (const std::invalid_argument& error) {
        throw HotkeyBinding::DecodingError(error.what());
    }
    const std::string token = text(member(json, "intent"), "intent");
    const auto intent = IntentToken::intent(token);
    if (!intent) throw HotkeyBinding::DecodingError("Unknown intent \"" + token + "\"");
    std::optional<std::string> title;
    // The title is optional, but when present it must be a string, so null is rejected.
    if (json.contains("title")) title = text(json["title"], "title");
    // binding is assigned only after every field has decoded, so a throw leaves it unchanged.
    binding = HotkeyBinding(key, modifiers, *intent, title);
}

std::ostream& operator<<(std::ostream& out, const HotkeyBinding& binding) {
    return out << "HotkeyBinding(" << binding.displayString() << " " << binding.intent << " \"" << binding.title
               << "\")";
}

}  // namespace zoriva
