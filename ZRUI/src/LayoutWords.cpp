#include "zoriva/ui/LayoutWords.hpp"

#include <array>

namespace zoriva {

namespace {

struct Words {
    std::string_view title;
    std::string_view summary;
};

constexpr std::array<Words, 5> words{{
    {"Desk", "True to your arrangement"},
    {"Spotlight", "One screen large, the rest in a rail"},
    {"Split", "Sources side by side at equal height"},
    {"Inset", "Full frame with a corner view"},
    {"Solo", "One screen, nothing else"},
}};

}  // namespace

std::string_view title(LayoutKind layout) { return words[static_cast<std::size_t>(layout)].title; }

std::string_view summary(LayoutKind layout) {
    return words[static_cast<std::size_t>(layout)].summary;
}

}  // namespace zoriva
