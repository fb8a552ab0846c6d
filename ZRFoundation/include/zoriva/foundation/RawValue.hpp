// Enumerations whose cases carry a text raw value. An enumeration opts in by
// specialising RawValues with its texts in case order; a case's underlying
// value is its position, so the cases are 0, 1, 2, ... with no gaps.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string_view>

namespace zoriva {

template <typename E>
struct RawValues;  // static constexpr std::array<std::string_view, N> texts;

template <typename E>
concept RawRepresentable = requires { RawValues<E>::texts; };

template <RawRepresentable E>
constexpr std::string_view rawValue(E value) {
    return RawValues<E>::texts[static_cast<std::size_t>(value)];
}

// Every case, in declaration order.
template <RawRepresentable E>
constexpr auto allCases() {
    std::array<E, RawValues<E>::texts.size()> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i) cases[i] = static_cast<E>(i);
    return cases;
}

// The case whose raw value is exactly `raw`, none for any other text.
template <RawRepresentable E>
constexpr std::optional<E> fromRawValue(std::string_view raw) {
    for (const E value : allCases<E>()) {
        if (rawValue(value) == raw) return value;
    }
    return std::nullopt;
}

template <RawRepresentable E>
std::ostream& operator<<(std::ostream& out, E value) {
    return out << rawValue(value);
}

}  // namespace zoriva
