/*
 * Gives each layout kind its display title and one-line summary by looking up a table with the
 * enum's integer value.
 */
#include "zoriva/ui/LayoutWords.hpp"

#include <array>

namespace zoriva {

namespace {

struct LayoutText {
    std::string_view title;
    std::string_view summary;
};

// Rows are read by the cast enum value, so their order has to match the order of LayoutKind's
// values.
constexpr std::array<LayoutText, 5> layoutWords{{
    {"Desk", "True to your arrangement"},
    {"Spotlight", "One screen large, the rest in a rail"},
    {"Split", "Sources side by side at equal height"},
    {"Inset", "Full frame with a corner view"},
    {"Solo", "One screen, nothing else"},
}};

}  // namespace

std::string_view title(LayoutKind layout) { return layoutWords[static_cast<std::size_t>(layout)].title; }

std::string_view summary(LayoutKind layout) {
    return layoutWords[static_cast<std::size_t>(layout)].summary;
}

}  // namespace zoriva
