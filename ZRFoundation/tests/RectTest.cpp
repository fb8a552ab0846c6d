/*
 * Checks the floating-point Rect: a negative width or height covers the same area as its
 * standardized form, intersection gives none without positive shared area (touching edges, empty
 * sizes, NaN) in either order, and contains admits the left and top edges only.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "zoriva/foundation/Rect.hpp"

namespace zoriva {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(Rect, NegativeSizeCoversTheSameAreaAsItsStandardForm) {
    // x runs from 100 − 40 = 60 to 100 and y from 50 − 30 = 20 to 50, so the area is 40 × 30 =
    // 1200, positive although both sizes are negative.
    const Rect rect{100, 50, -40, -30};
    EXPECT_EQ(rect.standardized(), (Rect{60, 20, 40, 30}));
    EXPECT_EQ(rect.minX(), 60);
    EXPECT_EQ(rect.maxX(), 100);
    EXPECT_EQ(rect.minY(), 20);
    EXPECT_EQ(rect.maxY(), 50);
    EXPECT_EQ(rect.area(), 1200);
}

TEST(Rect, IntersectionIsNoneWithoutSharedArea) {
    struct Case {
        const char* what;
        Rect a;
        Rect b;
        std::optional<Rect> expected;
    };
    // In "overlap" the spans are x 50...100 and y 60...100, giving Rect{50, 60, 50, 40}; the
    // negative-size rectangle covers 0...100 on both axes.
    const Case cases[] = {
        {"overlap", {0, 0, 100, 100}, {50, 60, 100, 100}, Rect{50, 60, 50, 40}},
        {"inside", {0, 0, 100, 100}, {10, 10, 5, 5}, Rect{10, 10, 5, 5}},
        {"negative size", {100, 100, -100, -100}, {50, 50, 100, 100}, Rect{50, 50, 50, 50}},
        {"touching edges", {0, 0, 100, 100}, {100, 0, 100, 100}, std::nullopt},
        {"apart", {0, 0, 10, 10}, {20, 20, 10, 10}, std::nullopt},
        {"empty", {0, 0, 100, 100}, {10, 10, 0, 5}, std::nullopt},
        {"NaN on the right", {0, 0, 100, 100}, {nan, 0, 10, 10}, std::nullopt},
        {"NaN on the left", {0, 0, nan, 100}, {0, 0, 10, 10}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.intersection(c.b), c.expected) << c.what;
        EXPECT_EQ(c.b.intersection(c.a), c.expected) << c.what << ", swapped";
    }
}

TEST(Rect, ContainsItsLeftAndTopEdgesOnly) {
    const Rect rect{10, 20, -10, 30};  // covers x 0...10, y 20...50
    struct Case {
        Point point;
        bool inside;
    };
    // x = 10 and y = 50 are the far edges and lie outside; a NaN coordinate is outside too.
    const Case cases[] = {{{0, 20}, true},   {{5, 30}, true},  {{10, 30}, false},
                          {{5, 50}, false},  {{-1, 30}, false}, {{nan, 30}, false}};
    for (const Case& c : cases) EXPECT_EQ(rect.contains(c.point), c.inside) << c.point;
}

}  // namespace
}  // namespace zoriva
