/*
 * Parses shortcut text in GTK accelerator form, such as "<Control><Shift>a", and in Qt key
 * sequence form, such as "Ctrl+Shift+A", into a KeyCombination. Both parsers peel modifiers into a
 * HotkeyModifiers set through modifierNamed, then resolve the remaining text with keyNamed.
 * keyNamed tries a single character first, then F-keys, then the named-key table. Modifier names
 * match in any case, while multi-character key names must match exactly. Any unrecognised piece
 * makes the whole parse return nullopt.
 */
#include "zoriva/control/ShortcutText.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace zoriva {

namespace {

// One spelling of a key; key points at one of the KeyCode constants and is dereferenced only when
// a name matches.
struct KeyName {
    std::string_view name;
    const KeyCode* key;
};

// Keysym names (GTK) and Qt key names of the keys that are not a single
// letter, digit or F-key; both spellings of each where they differ.
const std::array<KeyName, 36> namedKeys{{
    {"space", &KeyCode::space},          {"Tab", &KeyCode::tab},
    {"Escape", &KeyCode::escape},        {"Esc", &KeyCode::escape},
    {"Return", &KeyCode::returnKey},     {"BackSpace", &KeyCode::deleteKey},
    {"Backspace", &KeyCode::deleteKey},  {"Delete", &KeyCode::forwardDelete},
    {"Del", &KeyCode::forwardDelete},    {"Home", &KeyCode::home},
    {"End", &KeyCode::end},              {"Page_Up", &KeyCode::pageUp},
    {"Prior", &KeyCode::pageUp},         {"PgUp", &KeyCode::pageUp},
    {"Page_Down", &KeyCode::pageDown},   {"Next", &KeyCode::pageDown},
    {"PgDown", &KeyCode::pageDown},      {"Left", &KeyCode::leftArrow},
    {"Right", &KeyCode::rightArrow},     {"Up", &KeyCode::upArrow},
    {"Down", &KeyCode::downArrow},       {"comma", &KeyCode::comma},
    {"period", &KeyCode::period},        {"slash", &KeyCode::slash},
    {"semicolon", &KeyCode::semicolon},  {"apostrophe", &KeyCode::quote},
    {"bracketleft", &KeyCode::leftBracket}, {"bracketright", &KeyCode::rightBracket},
    {"backslash", &KeyCode::backslash},  {"minus", &KeyCode::minus},
    {"equal", &KeyCode::equal},          {"grave", &KeyCode::grave},
    {"Above_Tab", &KeyCode::grave},      {"QuoteLeft", &KeyCode::grave},
    {"Enter", &KeyCode::returnKey},      {"Space", &KeyCode::space},
}};

// The punctuation keys by their character, as Qt writes them.
const std::array<std::pair<char, const KeyCode*>, 11> punctuation{{
    {',', &KeyCode::comma}, {'.', &KeyCode::period}, {'/', &KeyCode::slash},
    {';', &KeyCode::semicolon}, {'\'', &KeyCode::quote}, {'[', &KeyCode::leftBracket},
    {']', &KeyCode::rightBracket}, {'\\', &KeyCode::backslash}, {'-', &KeyCode::minus},
    {'=', &KeyCode::equal}, {'`', &KeyCode::grave},
}};

// Letters match in either case and map through their position in the alphabet; for example, 'Q'
// lowers to 'q', position 16, KeyCode::q. Digits go through KeyCode::digit.
std::optional<KeyCode> letterOrDigit(char c) {
    static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz";
    const char lower = char(std::tolower(static_cast<unsigned char>(c)));
    if (const auto at = letters.find(lower); at != std::string_view::npos) {
        static const std::array<const KeyCode*, 26> codes{
            &KeyCode::a, &KeyCode::b, &KeyCode::c, &KeyCode::d, &KeyCode::e, &KeyCode::f, &KeyCode::g,
            &KeyCode::h, &KeyCode::i, &KeyCode::j, &KeyCode::k, &KeyCode::l, &KeyCode::m, &KeyCode::n,
            &KeyCode::o, &KeyCode::p, &KeyCode::q, &KeyCode::r, &KeyCode::s, &KeyCode::t, &KeyCode::u,
            &KeyCode::v, &KeyCode::w, &KeyCode::x, &KeyCode::y, &KeyCode::z};
        return *codes[at];
    }
    if (c >= '0' && c <= '9') return KeyCode::digit(c - '0');
    return std::nullopt;
}

// Accepts "F" followed by one or two digits and leaves the range check to KeyCode::function, so
// "F0" and "F21" through "F99" return nullopt.
std::optional<KeyCode> functionKey(std::string_view name) {
    if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return std::nullopt;
    int number = 0;
    for (const char c : name.substr(1)) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return KeyCode::function(number);
}

std::optional<KeyCode> keyNamed(std::string_view name) {
    // Single characters are tried as a letter or digit and then as punctuation, so "F" is the
    // letter and never reaches functionKey.
    if (name.size() == 1) {
        if (const auto key = letterOrDigit(name[0])) return key;
        for (const auto& [c, key] : punctuation) {
            if (c == name[0]) return *key;
        }
        return std::nullopt;
    }
    if (const auto key = functionKey(name)) return key;
    // Exact, case-sensitive match, which is why both "Space" and "space" are listed.
    for (const KeyName& named : namedKeys) {
        if (named.name == name) return *named.key;
    }
    return std::nullopt;
}

// std::equal with two full ranges also compares lengths, so "Ctrl" does not match "Control".
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Primary maps to control, and Meta maps to command like Super and Mod4; any other name is unknown
// and fails the parse.
std::optional<HotkeyModifiers> modifierNamed(std::string_view name) {
    for (const auto control : {"Control", "Ctrl", "Ctl", "Primary"}) {
        if (equalsIgnoringCase(name, control)) return HotkeyModifiers::control;
    }
    if (equalsIgnoringCase(name, "Alt") || equalsIgnoringCase(name, "Mod1")) return HotkeyModifiers::option;
    if (equalsIgnoringCase(name, "Shift")) return HotkeyModifiers::shift;
    if (equalsIgnoringCase(name, "Super") || equalsIgnoringCase(name, "Mod4") || equalsIgnoringCase(name, "Meta")) {
        return HotkeyModifiers::command;
    }
    return std::nullopt;
}

}  // namespace

// Each leading "<...>" names one modifier, and repeats are harmless because modifiers are or-ed.
// For example, "<Ctrl><Alt>Delete" gives control and option with forwardDelete. An unclosed "<" or
// an unknown name returns nullopt.
std::optional<KeyCombination> gtkAccelerator(std::string_view text) {
    HotkeyModifiers modifiers{};
    while (!text.empty() && text.front() == '<') {
        const auto close = text.find('>');
        if (close == std::string_view::npos) return std::nullopt;
        const auto modifier = modifierNamed(text.substr(1, close - 1));
        if (!modifier) return std::nullopt;
        modifiers = modifiers | *modifier;
        text.remove_prefix(close + 1);
    }
    const auto key = keyNamed(text);
    if (!key) return std::nullopt;
    return KeyCombination{*key, modifiers};
}

std::optional<KeyCombination> qtKeySequence(std::string_view text) {
    HotkeyModifiers modifiers{};
    // The key is what follows the last "+", unless the key is "+" itself.
    while (true) {
        const auto plus = text.find('+');
        // Splitting stops when '+' is the last character, so in "Ctrl++" the first '+' separates
        // and "+" is left as the key text. "Ctrl+Shift+A" splits off Ctrl, then Shift, and leaves
        // "A".
        if (plus == std::string_view::npos || plus + 1 == text.size()) break;
        // An empty part, as in "+A", is not a modifier name, so the parse fails.
        const auto modifier = modifierNamed(text.substr(0, plus));
        if (!modifier) return std::nullopt;
        modifiers = modifiers | *modifier;
        text.remove_prefix(plus + 1);
    }
    const auto key = keyNamed(text);
    if (!key) return std::nullopt;
    return KeyCombination{*key, modifiers};
}

}  // namespace zoriva
