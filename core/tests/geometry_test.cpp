/*
 * Table-driven checks of the rectangle helpers: intersection, measuring one rect inside another,
 * aspect and field sanitising, and the centred crop `cover` takes for a target aspect. Each test
 * builds a local array of cases, runs the helper on each one and compares the result with
 * `RectNear` at `EXACT` tolerance from rect_near.hpp. NaN and infinity are fed into every helper
 * so that degenerate input is pinned down next to the ordinary cases.
 */
#include "zoriva/core/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "rect_near.hpp"

namespace zoriva::core {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

TEST(RectIntersection, OverlapOrNone) {
    struct Case {
        Rect a;
        Rect b;
        std::optional<Rect> expected;
    };
    // Overlap is the shared span on each axis: {0,0,10,10} and {5,5,10,10} share 5..10 on both
    // axes, giving {5,5,5,5}. A rect with NaN fields yields to the other operand, but two all-NaN
    // sizes give no intersection.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, Rect{5, 5, 5, 5}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, Rect{2, 3, 4, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, std::nullopt},  // touching edges share no area
        {{0, 0, 10, 10}, {20, 20, 5, 5}, std::nullopt},
        {{0, 0, 10, 10}, {0, 10, 10, 0}, std::nullopt},      // no height
        {{NaN, 0, 10, 10}, {2, 2, 4, 4}, Rect{2, 2, 4, 4}},  // a NaN operand yields to the other
        {{0, 0, INF, 10}, {0, 0, 5, 5}, Rect{0, 0, 5, 5}},
        {{-INF, 0, 10, 10}, {INF, 0, 5, 5}, std::nullopt},
        {{0, 0, NaN, NaN}, {0, 0, NaN, NaN}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " & " << c.b);
        const std::optional<Rect> actual = c.a.intersection(c.b);
        // Asserting presence first means `*c.expected` below is only dereferenced when both sides
        // hold a value.
        ASSERT_EQ(actual.has_value(), c.expected.has_value());
        if (actual) {
            EXPECT_THAT(*actual, RectNear(*c.expected, EXACT));
        }
    }
}

TEST(RectNormalizedIn, MeasuresAgainstTheOuterOrGivesTheUnitRect) {
    struct Case {
        Rect outer;
        Rect expected;
    };
    const Rect inner{60, 45, 50, 25};
    // The inner {60,45,50,25} measured in {10,20,100,50} gives ((60-10)/100, (45-20)/50, 50/100,
    // 25/50) = all 0.5. An outer with a zero, negative, NaN or infinite field gives `unit_rect`
    // instead of dividing by it.
    const Case cases[] = {
        {{10, 20, 100, 50}, {0.5, 0.5, 0.5, 0.5}}, {{10, 20, 0, 50}, geometry::unit_rect},
        {{10, 20, -100, 50}, geometry::unit_rect}, {{10, 20, 100, 0}, geometry::unit_rect},
        {{NaN, 20, 100, 50}, geometry::unit_rect}, {{10, INF, 100, 50}, geometry::unit_rect},
        {{10, 20, INF, 50}, geometry::unit_rect},  {{10, 20, 100, NaN}, geometry::unit_rect},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(inner.normalized_in(c.outer), RectNear(c.expected, EXACT)) << c.outer;
    }
}

TEST(Geometry, SanitizedAspectKeepsOnlyPositiveFiniteRatios) {
    struct Case {
        Rect rect;
        double expected;
    };
    // The ratio is width over height only when both are positive and finite; otherwise it is 1. A
    // finite width over an infinite height, or INF over INF, also falls back to 1.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, 1920.0 / 1080},
        {{0, 0, 1080, 1920}, 1080.0 / 1920},
        {{0, 0, 0, 1080}, 1},
        {{0, 0, 1920, 0}, 1},
        {{0, 0, -1920, 1080}, 1},
        {{0, 0, NaN, 1080}, 1},
        {{0, 0, INF, 1080}, 1},
        {{0, 0, INF, INF}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(geometry::sanitized_aspect(c.rect), c.expected) << c.rect;
    }
    // The smallest subnormal still counts as positive finite, and the overload taking a plain
    // number hands it back unchanged rather than rounding it to the fallback of 1.
    const double subnormal = std::numeric_limits<double>::denorm_min();
    EXPECT_TRUE(geometry::is_positive_finite(subnormal));
    EXPECT_EQ(geometry::sanitized_aspect(subnormal), subnormal);
}

TEST(Geometry, SanitizedRectHasOnlyFiniteFieldsAndNoNegativeSize) {
    // Non-finite fields become 0 and a negative size becomes 0, while a negative position is kept.
    EXPECT_EQ(geometry::sanitized({NaN, INF, -5, NaN}), (Rect{0, 0, 0, 0}));
    EXPECT_EQ(geometry::sanitized({-3, 4, 5, 6}), (Rect{-3, 4, 5, 6}));
}

TEST(GeometryCover, CentresTheLargestCropOfTheTargetAspect) {
    struct Case {
        Rect src;
        double display_aspect;
        double target_aspect;
        Rect expected;
    };
    // With a 16:9 display, the unit source already has aspect 16/9. To reach 1 the width shrinks
    // to 9/16 = 0.5625, centred at x = (1 - 0.5625) / 2 = 0.21875. To reach 4 the height shrinks
    // to (16/9) / 4 = 4/9, centred at y = (1 - 4/9) / 2 = 5/18.
    const Case cases[] = {
        // 16:9 display shown square: the sides go.
        {geometry::unit_rect, 16.0 / 9, 1, {0.21875, 0, 0.5625, 1}},
        // 16:9 display shown 4:1: top and bottom go.
        {geometry::unit_rect, 16.0 / 9, 4, {0, 5.0 / 18, 1, 4.0 / 9}},
        // Already the right shape.
        {{0.25, 0.25, 0.5, 0.5}, 16.0 / 9, 16.0 / 9, {0.25, 0.25, 0.5, 0.5}},
        // A crop of the left half of a 2:1 display is square; shown 1:2 it narrows.
        {{0, 0, 0.5, 1}, 2, 0.5, {0.125, 0, 0.25, 1}},
        // A degenerate display aspect counts as square.
        {geometry::unit_rect, NaN, 2, {0, 0.25, 1, 0.5}},
        // Degenerate source or target: the source comes back as it was.
        {geometry::unit_rect, 16.0 / 9, 0, geometry::unit_rect},
        {geometry::unit_rect, 16.0 / 9, NaN, geometry::unit_rect},
        {{0, 0, 1, 0}, 16.0 / 9, 1, {0, 0, 1, 0}},
        {{0, 0, -1, 1}, 16.0 / 9, 1, {0, 0, -1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.src << " " << c.display_aspect << " -> " << c.target_aspect);
        EXPECT_THAT(geometry::cover(c.src, c.display_aspect, c.target_aspect),
                    RectNear(c.expected, EXACT));
    }
}

}  // namespace
}  // namespace zoriva::core
