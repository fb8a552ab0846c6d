/*
 * Translates between KeyCode raw values and XKB key position names through one fixed table, which
 * both functions search linearly.
 */
#include "zoriva/control/XkbKeyName.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

namespace zoriva {

namespace {

// One table row holds a KeyCode raw value and the XKB name of the key at that position.
struct Position {
    std::uint16_t code;
    std::string_view name;
};

// The grave key sits left of 1 and the section key between the left Shift
// and Z, as on an ISO keyboard.
constexpr std::array<Position, 82> positions{{
    {0, "AC01"},   {1, "AC02"},   {2, "AC03"},   {3, "AC04"},   {4, "AC06"},   {5, "AC05"},
    {6, "AB01"},   {7, "AB02"},   {8, "AB03"},   {9, "AB04"},   {10, "LSGT"},  {11, "AB05"},
    {12, "AD01"},  {13, "AD02"},  {14, "AD03"},  {15, "AD04"},  {16, "AD06"},  {17, "AD05"},
    {18, "AE01"},  {19, "AE02"},  {20, "AE03"},  {21, "AE04"},  {22, "AE06"},  {23, "AE05"},
    {24, "AE12"},  {25, "AE09"},  {26, "AE07"},  {27, "AE11"},  {28, "AE08"},  {29, "AE10"},
    {30, "AD12"},  {31, "AD09"},  {32, "AD07"},  {33, "AD11"},  {34, "AD08"},  {35, "AD10"},
    {36, "RTRN"},  {37, "AC09"},  {38, "AC07"},  {39, "AC11"},  {40, "AC08"},  {41, "AC10"},
    {42, "BKSL"},  {43, "AB08"},  {44, "AB10"},  {45, "AB06"},  {46, "AB07"},  {47, "AB09"},
    {48, "TAB"},   {49, "SPCE"},  {50, "TLDE"},  {51, "BKSP"},  {53, "ESC"},   {64, "FK17"},
    {79, "FK18"},  {80, "FK19"},  {90, "FK20"},  {96, "FK05"},  {97, "FK06"},  {98, "FK07"},
    {99, "FK03"},  {100, "FK08"}, {101, "FK09"}, {103, "FK11"}, {105, "FK13"}, {106, "FK16"},
    {107, "FK14"}, {109, "FK10"}, {111, "FK12"}, {113, "FK15"}, {115, "HOME"}, {116, "PGUP"},
    {117, "DELE"}, {118, "FK04"}, {119, "END"},  {120, "FK02"}, {121, "PGDN"}, {122, "FK01"},
    {123, "LEFT"}, {124, "RGHT"}, {125, "DOWN"}, {126, "UP"},
}};

}  // namespace

// Scans the 82 rows for the raw value. A code with no row, such as 52, gives no name.
std::optional<std::string_view> xkbKeyName(KeyCode key) {
    const auto found =
        std::find_if(positions.begin(), positions.end(),
                     [&](const Position& position) { return position.code == key.rawValue; });
    if (found == positions.end())
        return std::nullopt;
    return found->name;
}

// Returns the code of the first row whose name matches exactly. The comparison is case-sensitive,
// so an unknown or lower-case name gives no code.
std::optional<KeyCode> keyCodeOfXkbName(std::string_view name) {
    const auto found = std::find_if(positions.begin(), positions.end(),
                                    [&](const Position& position) { return position.name == name; });
    if (found == positions.end()) return std::nullopt;
    return KeyCode{found->code};
}

}  // namespace zoriva
