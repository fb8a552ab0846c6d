/*
 * Builds text styles whose size is stored as a whole number of quarter pixels, and formats styles
 * and their enums for logs.
 */
#include "zoriva/render/TextStyle.hpp"

#include <algorithm>
#include <cmath>

namespace zoriva {

namespace {

// Far above any size the Stage draws; keeps the conversion to an integer defined.
constexpr double maxQuarterPixels = 1 << 20;

}  // namespace

TextStyle TextStyle::ofSize(double pixels, Weight weight, Family family, std::int64_t tracking) {
    // Example: 13.1 px becomes 52 quarters (13 px); sizes under 1 px and NaN become 4 quarters.
    const double quarters = std::round(pixels * 4);
    // Clamping before the cast keeps infinities and huge values inside the integer range.
    const double clamped = std::isnan(quarters) ? 4 : std::clamp(quarters, 4.0, maxQuarterPixels);
    return {static_cast<std::int64_t>(clamped), weight, family, tracking};
}

std::ostream& operator<<(std::ostream& out, TextStyle::Weight weight) {
    switch (weight) {
        case TextStyle::Weight::regular: return out << "regular";
        case TextStyle::Weight::medium: return out << "medium";
        case TextStyle::Weight::semibold: return out << "semibold";
    }
    // Reached only for values outside the named enumerators, which a cast can produce.
    return out << "?";
}

std::ostream& operator<<(std::ostream& out, TextStyle::Family family) {
    switch (family) {
        case TextStyle::Family::proportional: return out << "proportional";
        case TextStyle::Family::monospaced: return out << "monospaced";
    }
    return out << "?";
}

std::ostream& operator<<(std::ostream& out, const TextStyle& style) {
    return out << "TextStyle(" << style.pixels() << " px, " << style.weight << ", "
               << style.family << ", tracking " << style.tracking << ")";
}

}  // namespace zoriva
