#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "DeskFixture.hpp"
#include "zoriva/control/DeskMap.hpp"

namespace zoriva {
namespace {

using namespace zoriva::testing;

std::optional<DisplayID> idAt(const DeskMap& map, Point point) {
    const auto found = map.display(point);
    if (!found) return std::nullopt;
    return found->id;
}

std::optional<DisplayID> idShowingMost(const DeskMap& map, Rect rect) {
    const auto found = map.display(rect);
    if (!found) return std::nullopt;
    return found->id;
}

TEST(DeskMap, SplitsUsableDisplaysIntoPhysicalAndVirtual) {
    const double infinity = std::numeric_limits<double>::infinity();
    const DeskMap map({stage, right, display("empty", {0, 2000, 0, 100}), display("nan", {NAN, 0, 10, 10}),
                       display("endless", {0, 0, infinity, 10}), left});
    ASSERT_EQ(map.physical.size(), 2u);
    EXPECT_EQ(map.physical[0].id, left.id);  // desk order
    EXPECT_EQ(map.physical[1].id, right.id);
    ASSERT_EQ(map.virtualDisplays.size(), 1u);
    EXPECT_EQ(map.mainDisplayHeight, 1080);
}

TEST(DeskMap, MainDisplayHeight) {
    EXPECT_EQ(DeskMap({right, display("origin", {0, 0, 800, 600})}).mainDisplayHeight, 600);
    EXPECT_EQ(DeskMap({right}).mainDisplayHeight, std::nullopt);
    EXPECT_EQ(DeskMap({right, display("main", {2000, 0, 1280, 1024}, true), display("origin", {0, 0, 8, 6})})
                  .mainDisplayHeight,
              1024);
}

TEST(DeskMap, DisplayAtAPoint) {
    const DeskMap map(desk());
    const struct {
        Point point;
        std::optional<DisplayID> expected;
    } cases[] = {
        {{0, 0}, left.id},
        {{1919.9, 1079.9}, left.id},
        {{1920, 500}, left.id},       // on the right edge: outside, but nearest
        {{1990, 500}, right.id},      // in the gap, nearer the right display
        {{1950, 500}, left.id},
        {{1960, 500}, left.id},       // exactly between: the earlier one
        {{2500, 2000}, right.id},     // below the right display
        {{4100, 10}, std::nullopt},   // on the virtual display
        {{3900, 10}, std::nullopt},   // nearer the virtual display than any other
        {{3500, 10}, right.id},
        {{NAN, 10}, std::nullopt},
        {{10, std::numeric_limits<double>::infinity()}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(idAt(map, c.point), c.expected) << c.point;
    EXPECT_EQ(idAt(DeskMap(std::vector<DisplayDescriptor>{}), {10, 10}), std::nullopt);
}

TEST(DeskMap, DisplayShowingMostOfARectangle) {
    const DeskMap map(desk());
    const struct {
        Rect rect;
        std::optional<DisplayID> expected;
    } cases[] = {
        {{100, 100, 400, 300}, left.id},
        {{1500, 100, 1000, 300}, right.id},     // 420 on the left, 500 on the right
        {{2500, 100, -1000, 300}, right.id},    // the same area, given from its right edge
        {{1600, 100, 700, 300}, left.id},        // 320 against 300
        {{3200, 100, 1000, 300}, std::nullopt},  // mostly on the virtual display
        {{3180, 100, 920, 300}, right.id},       // 100 on each: the physical display keeps a tie
        {{1930, 100, 60, 60}, std::nullopt},     // in the gap: no area anywhere
        {{100, 100, 0, 300}, std::nullopt},
        {{100, NAN, 10, 10}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(idShowingMost(map, c.rect), c.expected) << c.rect;
}

}  // namespace
}  // namespace zoriva
