// How a string is set: size, weight, family and letter spacing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>

#include "zoriva/foundation/Hashing.hpp"

namespace zoriva {

struct TextStyle {
    enum class Weight : std::uint8_t { regular, medium, semibold };
    enum class Family : std::uint8_t { proportional, monospaced };

    std::int64_t quarterPixels = 4;  // font size in quarter pixels; never below 4
    Weight weight = Weight::regular;
    Family family = Family::proportional;
    std::int64_t tracking = 0;  // letter spacing in thousandths of the font size

    // A style of `pixels` font size, rounded to the nearest quarter pixel and
    // at least one pixel (a NaN size gives one pixel).
    static TextStyle ofSize(double pixels, Weight weight, Family family = Family::proportional,
                            std::int64_t tracking = 0);

    double pixels() const { return double(quarterPixels) / 4; }

    bool operator==(const TextStyle&) const = default;
};

std::ostream& operator<<(std::ostream& out, TextStyle::Weight weight);
std::ostream& operator<<(std::ostream& out, TextStyle::Family family);
std::ostream& operator<<(std::ostream& out, const TextStyle& style);

}  // namespace zoriva

template <>
struct std::hash<zoriva::TextStyle> {
    std::size_t operator()(const zoriva::TextStyle& style) const noexcept {
        std::size_t seed = 0;
        zoriva::hashCombine(seed, style.quarterPixels);
        zoriva::hashCombine(seed, static_cast<int>(style.weight));
        zoriva::hashCombine(seed, static_cast<int>(style.family));
        zoriva::hashCombine(seed, style.tracking);
        return seed;
    }
};
