/*
 * Maps a Qt key code to the physical key that produces it on a US layout, so a shifted symbol
 * resolves to its unshifted key. It also maps Qt modifier flags to hotkey modifiers. Letters,
 * digits and F-keys are computed from contiguous Qt ranges; every other key is looked up in a
 * table searched linearly, and an unknown key gives nullopt.
 */
#include "zoriva/widgets/QtKeyPosition.hpp"

#include <array>
#include <utility>

namespace zoriva {

namespace {

// Keys whose Qt key is not a letter, digit or F-key, with their shifted US symbols.
const std::array<std::pair<int, const KeyCode*>, 46> positions{{
    {Qt::Key_Space, &KeyCode::space},          {Qt::Key_Tab, &KeyCode::tab},
    {Qt::Key_Backtab, &KeyCode::tab},          {Qt::Key_Escape, &KeyCode::escape},
    {Qt::Key_Return, &KeyCode::returnKey},     {Qt::Key_Enter, &KeyCode::returnKey},
    {Qt::Key_Backspace, &KeyCode::deleteKey},  {Qt::Key_Delete, &KeyCode::forwardDelete},
    {Qt::Key_Home, &KeyCode::home},            {Qt::Key_End, &KeyCode::end},
    {Qt::Key_PageUp, &KeyCode::pageUp},        {Qt::Key_PageDown, &KeyCode::pageDown},
    {Qt::Key_Left, &KeyCode::leftArrow},       {Qt::Key_Right, &KeyCode::rightArrow},
    {Qt::Key_Up, &KeyCode::upArrow},           {Qt::Key_Down, &KeyCode::downArrow},
    {Qt::Key_Comma, &KeyCode::comma},          {Qt::Key_Less, &KeyCode::comma},
    {Qt::Key_Period, &KeyCode::period},        {Qt::Key_Greater, &KeyCode::period},
    {Qt::Key_Slash, &KeyCode::slash},          {Qt::Key_Question, &KeyCode::slash},
    {Qt::Key_Semicolon, &KeyCode::semicolon},  {Qt::Key_Colon, &KeyCode::semicolon},
    {Qt::Key_Apostrophe, &KeyCode::quote},     {Qt::Key_QuoteDbl, &KeyCode::quote},
    {Qt::Key_BracketLeft, &KeyCode::leftBracket}, {Qt::Key_BraceLeft, &KeyCode::leftBracket},
    {Qt::Key_BracketRight, &KeyCode::rightBracket}, {Qt::Key_BraceRight, &KeyCode::rightBracket},
    {Qt::Key_Backslash, &KeyCode::backslash},  {Qt::Key_Bar, &KeyCode::backslash},
    {Qt::Key_Minus, &KeyCode::minus},          {Qt::Key_Underscore, &KeyCode::minus},
    {Qt::Key_Equal, &KeyCode::equal},          {Qt::Key_Plus, &KeyCode::equal},
    {Qt::Key_QuoteLeft, &KeyCode::grave},      {Qt::Key_AsciiTilde, &KeyCode::grave},
    {Qt::Key_Exclam, &KeyCode::one},           {Qt::Key_At, &KeyCode::two},
    {Qt::Key_NumberSign, &KeyCode::three},     {Qt::Key_Dollar, &KeyCode::four},
    {Qt::Key_Percent, &KeyCode::five},         {Qt::Key_AsciiCircum, &KeyCode::six},
    {Qt::Key_Ampersand, &KeyCode::seven},      {Qt::Key_Asterisk, &KeyCode::eight},
}};

// Indexed by the offset from Qt::Key_A, so the entries must stay in order from a to z.
const std::array<const KeyCode*, 26> letters{
    &KeyCode::a, &KeyCode::b, &KeyCode::c, &KeyCode::d, &KeyCode::e, &KeyCode::f, &KeyCode::g,
    &KeyCode::h, &KeyCode::i, &KeyCode::j, &KeyCode::k, &KeyCode::l, &KeyCode::m, &KeyCode::n,
    &KeyCode::o, &KeyCode::p, &KeyCode::q, &KeyCode::r, &KeyCode::s, &KeyCode::t, &KeyCode::u,
    &KeyCode::v, &KeyCode::w, &KeyCode::x, &KeyCode::y, &KeyCode::z};

}  // namespace

std::optional<KeyCode> usKeyPosition(int qtKey) {
    // Key_A..Key_Z are contiguous, so Key_C gives index 2 and returns KeyCode::c.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return *letters[std::size_t(qtKey - Qt::Key_A)];
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return KeyCode::digit(qtKey - Qt::Key_0);
    // F1 becomes 1 and F12 becomes 12. A key beyond F20 falls through to the table, finds no
    // entry, and yields nullopt.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F20) return KeyCode::function(qtKey - Qt::Key_F1 + 1);
    // Parentheses are Shift-9 and Shift-0 on a US layout; they are handled here rather than in the
    // table.
    if (qtKey == Qt::Key_ParenLeft) return KeyCode::nine;
    if (qtKey == Qt::Key_ParenRight) return KeyCode::zero;
    // Shifted symbols share their base key's entry, so Key_Question gives slash, Key_Less gives
    // comma and Key_Exclam gives one. The first matching entry wins.
    for (const auto& [key, position] : positions) {
        if (key == qtKey) return *position;
    }
    return std::nullopt;
}

HotkeyModifiers hotkeyModifiers(Qt::KeyboardModifiers modifiers) {
    // Each Qt flag sets one hotkey flag, and combinations accumulate by OR. With no modifiers
    // held, the result is the empty value.
    HotkeyModifiers result{};
    if (modifiers & Qt::ControlModifier) result = result | HotkeyModifiers::control;
    if (modifiers & Qt::AltModifier) result = result | HotkeyModifiers::option;
    if (modifiers & Qt::ShiftModifier) result = result | HotkeyModifiers::shift;
    if (modifiers & Qt::MetaModifier) result = result | HotkeyModifiers::command;
    return result;
}

}  // namespace zoriva
