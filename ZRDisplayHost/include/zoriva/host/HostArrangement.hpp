// Where the host is asked to put its display, and which displays to hold in
// place meanwhile. Coordinates are whole desk points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

namespace zoriva::host {

struct HostPin {
    std::uint32_t display = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;

    bool operator==(const HostPin&) const = default;
};

struct HostArrangement {
    static constexpr std::size_t maximumPins = 32;

    std::int32_t x = 0;
    std::int32_t y = 0;
    std::vector<HostPin> pins{};  // at most maximumPins

    bool operator==(const HostArrangement&) const = default;
};

// An "ARRANGE x y n id x y ..." line: up to 99 decimal integers after the
// word, read up to the first thing that is not one. Valid when the count is
// exactly 3n + 3 with n at most 32, every coordinate fits 32 signed bits and
// every display number 32 unsigned bits. Anything else gives none.
std::optional<HostArrangement> parseArrangeCommand(std::string_view line);

std::ostream& operator<<(std::ostream& out, const HostPin& pin);
std::ostream& operator<<(std::ostream& out, const HostArrangement& arrangement);

}  // namespace zoriva::host
