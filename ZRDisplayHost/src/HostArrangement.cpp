/*
 * Parses an ARRANGE protocol line into a HostArrangement: an origin for the host's own display,
 * then a counted list of pins, each a display id with an x and a y. Numbers are read the way
 * successive strtol calls would read them, then checked against the field widths. Any mismatch
 * yields no arrangement at all rather than a partial one.
 */
#include "zoriva/host/HostArrangement.hpp"

#include <cctype>
#include <charconv>
#include <limits>

namespace zoriva::host {

namespace {

constexpr std::string_view commandWord = "ARRANGE ";
// Reading stops after 99 numbers, whatever follows on the line.
constexpr std::size_t maximumNumbers = 99;

template <typename T>
bool fits(std::int64_t value) {
    return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
}

// The integers at the start of `text`, as strtol would read them one after
// another; none when one of them does not fit 64 bits.
std::optional<std::vector<std::int64_t>> leadingIntegers(std::string_view text) {
    std::vector<std::int64_t> numbers;
    const char* cursor = text.data();
    const char* const end = text.data() + text.size();
    while (numbers.size() < maximumNumbers) {
        while (cursor < end && std::isspace(static_cast<unsigned char>(*cursor))) ++cursor;
        // from_chars rejects a leading '+', so a plus directly before a digit is skipped. A lone
        // '+' ends the numbers instead.
        if (cursor + 1 < end && *cursor == '+' && std::isdigit(static_cast<unsigned char>(cursor[1]))) {
            ++cursor;
        }
        std::int64_t value = 0;
        const auto [next, error] = std::from_chars(cursor, end, value);
        if (error == std::errc::result_out_of_range) return std::nullopt;
        // Any text that is not a number ends the list quietly; only overflow rejects the whole
        // line.
        if (error != std::errc()) break;
        numbers.push_back(value);
        cursor = next;
    }
    return numbers;
}

}  // namespace

std::optional<HostArrangement> parseArrangeCommand(std::string_view line) {
    if (!line.starts_with(commandWord)) return std::nullopt;
    const auto numbers = leadingIntegers(line.substr(commandWord.size()));
    if (!numbers || numbers->size() < 3) return std::nullopt;
    // The third number is the pin count, and the line must then hold exactly 3 + 3 × count
    // numbers. "ARRANGE 0 0 1 7 1920 0" has count 1 and six numbers, so it passes; one number more
    // or fewer rejects it.
    const std::int64_t count = (*numbers)[2];
    if (count < 0 || count > std::int64_t(HostArrangement::maximumPins)) return std::nullopt;
    if (numbers->size() != std::size_t(3 * count + 3)) return std::nullopt;

    const auto& n = *numbers;
    // Values were read as 64-bit, so each is range-checked before narrowing. An origin of
    // 3000000000 rejects the line.
    if (!fits<std::int32_t>(n[0]) || !fits<std::int32_t>(n[1])) return std::nullopt;
    HostArrangement arrangement{std::int32_t(n[0]), std::int32_t(n[1]), {}};
    for (std::size_t at = 3; at < n.size(); at += 3) {
        if (!fits<std::uint32_t>(n[at]) || !fits<std::int32_t>(n[at + 1]) ||
            !fits<std::int32_t>(n[at + 2])) {
            return std::nullopt;
        }
        arrangement.pins.push_back(
            {std::uint32_t(n[at]), std::int32_t(n[at + 1]), std::int32_t(n[at + 2])});
    }
    return arrangement;
}

std::ostream& operator<<(std::ostream& out, const HostPin& pin) {
    return out << "HostPin(" << pin.display << " at " << pin.x << "," << pin.y << ")";
}

std::ostream& operator<<(std::ostream& out, const HostArrangement& arrangement) {
    out << "HostArrangement(" << arrangement.x << "," << arrangement.y;
    for (const HostPin& pin : arrangement.pins) out << " " << pin;
    return out << ")";
}

}  // namespace zoriva::host
