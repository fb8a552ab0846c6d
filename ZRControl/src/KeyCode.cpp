/*
 * Maps raw key codes to display labels, and maps digit and F-key numbers to key codes. Four tables
 * drive it: layoutLabels holds the letters and punctuation, fixedLabels the other named keys, and
 * two ordered arrays give the digit or F-key number by position. usLabel searches them in that
 * order and otherwise falls back to "Key " plus the raw number. isDigit, isFunctionKey and
 * isLayoutDependent consult the same tables, so moving a code between tables changes both its
 * label and its classification. The named constants at the end repeat the table codes and must be
 * kept in step with them by hand.
 */
#include "zoriva/control/KeyCode.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace zoriva {

namespace {

// Position is the digit: index 0 holds the key for 0, so code 26 at index 7 labels as "7", and
// digit(7) returns it.
constexpr std::array<std::uint16_t, 10> digitCodes{29, 18, 19, 20, 21, 23, 22, 26, 28, 25};
// Index plus one is the F-key number: code 122 at index 0 is F1 and code 90 at index 19 is F20.
// function() and usLabel both rely on this order and on the count of 20.
constexpr std::array<std::uint16_t, 20> functionCodes{122, 120, 99, 118, 96, 97, 98, 100, 101, 109,
                                                      103, 111, 105, 107, 113, 106, 64, 79, 80, 90};

// Pairs a raw code with its label; text views a string literal, so it stays valid for the whole
// program.
struct Label {
    std::uint16_t code;
    std::string_view text;
};

// Letters, then the punctuation keys: the layout-dependent ones.
constexpr std::array<Label, 38> layoutLabels{{
    {0, "A"},  {11, "B"}, {8, "C"},  {2, "D"},  {14, "E"}, {3, "F"},  {5, "G"},  {4, "H"},
    {34, "I"}, {38, "J"}, {40, "K"}, {37, "L"}, {46, "M"}, {45, "N"}, {31, "O"}, {35, "P"},
    {12, "Q"}, {15, "R"}, {1, "S"},  {17, "T"}, {32, "U"}, {9, "V"},  {13, "W"}, {7, "X"},
    {16, "Y"}, {6, "Z"},  {24, "="}, {27, "-"}, {30, "]"}, {33, "["}, {39, "'"}, {41, ";"},
    {42, "\\"}, {43, ","}, {44, "/"}, {47, "."}, {50, "`"}, {10, "§"},
}};

// Keys whose label never depends on the layout; isLayoutDependent checks only layoutLabels, so
// KeyboardLayout never looks these up in its own map.
constexpr std::array<Label, 14> fixedLabels{{
    {49, "Space"}, {48, "Tab"}, {53, "Esc"}, {36, "↩"}, {51, "⌫"}, {117, "⌦"}, {115, "↖"},
    {119, "↘"}, {116, "⇞"}, {121, "⇟"}, {123, "←"}, {124, "→"}, {125, "↓"}, {126, "↑"},
}};

// Linear search that returns the position of code, or nullopt when it is absent; callers take the
// meaning from the position.
template <std::size_t N>
std::optional<std::size_t> indexOf(const std::array<std::uint16_t, N>& codes, std::uint16_t code) {
    const auto found = std::find(codes.begin(), codes.end(), code);
    if (found == codes.end()) return std::nullopt;
    return std::size_t(found - codes.begin());
}

// Linear search for the first entry with this code; if a code were listed twice, the earlier label
// would win.
template <std::size_t N>
std::optional<std::string_view> labelOf(const std::array<Label, N>& labels, std::uint16_t code) {
    const auto found = std::find_if(labels.begin(), labels.end(), [&](const Label& label) { return label.code == code; });
    if (found == labels.end()) return std::nullopt;
    return found->text;
}

}  // namespace

// The first table that holds the code supplies the label; an unknown code comes out as, for
// example, "Key 200".
std::string KeyCode::usLabel() const {
    if (const auto label = labelOf(layoutLabels, rawValue)) return std::string(*label);
    if (const auto label = labelOf(fixedLabels, rawValue)) return std::string(*label);
    // The index itself is the label: code 29 sits at index 0 and gives "0".
    if (const auto index = indexOf(digitCodes, rawValue)) return std::to_string(*index);
    // Appended rather than prefixed: GCC 12 at -O3 warns wrongly about prefixing a short literal.
    if (const auto index = indexOf(functionCodes, rawValue)) {
        // The index is zero-based, so code 120 at index 1 becomes "F2".
        return std::string("F").append(std::to_string(*index + 1));
    }
    return std::string("Key ").append(std::to_string(rawValue));
}

bool KeyCode::isDigit() const { return indexOf(digitCodes, rawValue).has_value(); }

bool KeyCode::isFunctionKey() const { return indexOf(functionCodes, rawValue).has_value(); }

// True only for codes in layoutLabels, the letters and punctuation.
bool KeyCode::isLayoutDependent() const { return labelOf(layoutLabels, rawValue).has_value(); }

// Only the single digits 0 to 9 are accepted; anything else returns nullopt instead of indexing
// past the table.
std::optional<KeyCode> KeyCode::digit(int number) {
    if (number < 0 || number > 9) return std::nullopt;
    return KeyCode{digitCodes[std::size_t(number)]};
}

// Takes a one-based F-key number, so function(1) returns code 122, while function(0) and
// function(21) return nullopt.
std::optional<KeyCode> KeyCode::function(int number) {
    if (number < 1 || number > 20) return std::nullopt;
    return KeyCode{functionCodes[std::size_t(number - 1)]};
}

// These constants repeat the codes in the tables above; ShortcutText stores their addresses, so
// they must remain objects with static storage.
const KeyCode KeyCode::a{0}, KeyCode::b{11}, KeyCode::c{8}, KeyCode::d{2}, KeyCode::e{14},
    KeyCode::f{3}, KeyCode::g{5}, KeyCode::h{4}, KeyCode::i{34}, KeyCode::j{38}, KeyCode::k{40},
    KeyCode::l{37}, KeyCode::m{46}, KeyCode::n{45}, KeyCode::o{31}, KeyCode::p{35}, KeyCode::q{12},
    KeyCode::r{15}, KeyCode::s{1}, KeyCode::t{17}, KeyCode::u{32}, KeyCode::v{9}, KeyCode::w{13},
    KeyCode::x{7}, KeyCode::y{16}, KeyCode::z{6};
const KeyCode KeyCode::zero{29}, KeyCode::one{18}, KeyCode::two{19}, KeyCode::three{20},
    KeyCode::four{21}, KeyCode::five{23}, KeyCode::six{22}, KeyCode::seven{26}, KeyCode::eight{28},
    KeyCode::nine{25};
const KeyCode KeyCode::equal{24}, KeyCode::minus{27}, KeyCode::rightBracket{30},
    KeyCode::leftBracket{33}, KeyCode::quote{39}, KeyCode::semicolon{41}, KeyCode::backslash{42},
    KeyCode::comma{43}, KeyCode::slash{44}, KeyCode::period{47}, KeyCode::grave{50},
    KeyCode::isoSection{10};
const KeyCode KeyCode::returnKey{36}, KeyCode::tab{48}, KeyCode::space{49}, KeyCode::deleteKey{51},
    KeyCode::escape{53}, KeyCode::forwardDelete{117}, KeyCode::home{115}, KeyCode::end{119},
    KeyCode::pageUp{116}, KeyCode::pageDown{121}, KeyCode::leftArrow{123}, KeyCode::rightArrow{124},
    KeyCode::downArrow{125}, KeyCode::upArrow{126};
const KeyCode KeyCode::f1{122}, KeyCode::f2{120}, KeyCode::f3{99}, KeyCode::f4{118}, KeyCode::f5{96},
    KeyCode::f6{97}, KeyCode::f7{98}, KeyCode::f8{100}, KeyCode::f9{101}, KeyCode::f10{109},
    KeyCode::f11{103}, KeyCode::f12{111}, KeyCode::f13{105}, KeyCode::f14{107}, KeyCode::f15{113},
    KeyCode::f16{106}, KeyCode::f17{64}, KeyCode::f18{79}, KeyCode::f19{80}, KeyCode::f20{90};

// Prints the label followed by the raw code, so code 0 prints as "A (0)".
std::ostream& operator<<(std::ostream& out, KeyCode key) {
    return out << key.usLabel() << " (" << key.rawValue << ")";
}

}  // namespace zoriva
