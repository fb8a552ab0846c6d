// A physical key position, numbered as on the US layout of the reference key
// code table; the X11 hotkey system maps these to X key codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace zoriva {

struct KeyCode {
    std::uint16_t rawValue = 0;

    // Its US label: the letter or punctuation, a digit, "F5", "Space", an
    // arrow; "Key " and the number for any other code.
    std::string usLabel() const;
    bool isDigit() const;
    bool isFunctionKey() const;
    // The 26 letters and 12 punctuation keys, whose label depends on the layout.
    bool isLayoutDependent() const;

    // The digit key for 0...9, none otherwise.
    static std::optional<KeyCode> digit(int number);
    // F1...F20, none otherwise.
    static std::optional<KeyCode> function(int number);

    static const KeyCode a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z;
    static const KeyCode zero, one, two, three, four, five, six, seven, eight, nine;
    static const KeyCode equal, minus, rightBracket, leftBracket, quote, semicolon, backslash, comma,
        slash, period, grave, isoSection;
    // `returnKey` and `deleteKey`: the plain names are C++ keywords.
    static const KeyCode returnKey, tab, space, deleteKey, escape, forwardDelete, home, end, pageUp,
        pageDown, leftArrow, rightArrow, downArrow, upArrow;
    static const KeyCode f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17,
        f18, f19, f20;

    bool operator==(const KeyCode&) const = default;
};

std::ostream& operator<<(std::ostream& out, KeyCode key);

}  // namespace zoriva

template <>
struct std::hash<zoriva::KeyCode> {
    std::size_t operator()(zoriva::KeyCode key) const noexcept { return key.rawValue; }
};
