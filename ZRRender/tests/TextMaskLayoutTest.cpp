/*
 * Checks textMaskLayout against a table of font metrics. Each case gives a size, advance, ascent
 * and descent, and the width, height, pad and baseline it should yield, or no layout when the
 * metrics are refused.
 */
#include <gtest/gtest.h>

#include <limits>

#include "zoriva/render/TextMaskLayout.hpp"

namespace zoriva {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct LayoutCase {
    const char* name;
    double size, advance, ascent, descent;
    // No value for the cases that must be refused: a zero, negative or NaN metric, or a mask one
    // pixel past its width or height limit.
    std::optional<TextMaskLayout> expected;
};

class TextMaskLayoutCases : public ::testing::TestWithParam<LayoutCase> {};

// Typical traces as pad ceil(3.12) + 2 = 6, width ceil(12 + 100.3) = 113, height ceil(12 + 26 + 7)
// = 45 and baseline 6 + 26 = 32.
TEST_P(TextMaskLayoutCases, PadsTheLineAndKeepsTheMaskWithinItsLimits) {
    const LayoutCase& c = GetParam();
    EXPECT_EQ(textMaskLayout(c.size, c.advance, c.ascent, c.descent), c.expected);
}

// pad = ceil(size * 0.12) + 2; width = ceil(2 pad + advance);
// height = ceil(2 pad + ceil(ascent) + ceil(descent)); baseline = pad + ceil(ascent).
INSTANTIATE_TEST_SUITE_P(
    Cases, TextMaskLayoutCases,
    ::testing::Values(
        LayoutCase{"Typical", 26, 100.3, 25.2, 6.3, TextMaskLayout{113, 45, 6, 32}},
        LayoutCase{"WholePad", 25, 10, 20, 5, TextMaskLayout{20, 35, 5, 25}},
        LayoutCase{"TinyAdvance", 1, 0.01, 1, 0, TextMaskLayout{7, 7, 3, 4}},
        LayoutCase{"ZeroAdvance", 26, 0, 25, 6, std::nullopt},
        LayoutCase{"NegativeAdvance", 26, -3, 25, 6, std::nullopt},
        LayoutCase{"NaNAdvance", 26, nan, 25, 6, std::nullopt},
        LayoutCase{"NaNAscent", 26, 10, nan, 6, std::nullopt},
        // 2 * 5 + 8182 = 8192 fits; one pixel more does not.
        LayoutCase{"WidestMask", 25, 8182, 20, 5, TextMaskLayout{8192, 35, 5, 25}},
        LayoutCase{"TooWide", 25, 8182.5, 20, 5, std::nullopt},
        // 2 * 5 + 2000 + 38 = 2048 fits; one pixel more does not.
        LayoutCase{"TallestMask", 25, 10, 2000, 38, TextMaskLayout{20, 2048, 5, 2005}},
        LayoutCase{"TooTall", 25, 10, 2000, 38.5, std::nullopt}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zoriva
