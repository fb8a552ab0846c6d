/*
 * Checks largestOverlap. It returns the index of the frame sharing the most area with a rect, or
 * the earlier index on a tie. It returns nullopt when no overlap has positive area, when the rect
 * is empty or NaN, or when the frame list is empty.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "zoriva/foundation/LargestOverlap.hpp"

namespace zoriva {
namespace {

TEST(LargestOverlap, TheFrameSharingTheMostAreaAndTheEarliestOnATie) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Rect> frames{
        {0, 0, 100, 100},
        {100, 0, 100, 100},
        {200, 100, -100, -100},  // the same area as the previous frame
    };
    const struct {
        const char* what;
        Rect rect;
        std::optional<std::size_t> expected;
    } cases[] = {
        {"inside the first", {10, 10, 20, 20}, 0},
        {"mostly the second", {95, 10, 20, 20}, 1},
        {"half and half keeps the earlier", {50, 0, 100, 100}, 0},
        {"given from its far corner", {120, 30, -20, -20}, 1},
        {"touching an edge only", {0, 100, 100, 10}, std::nullopt},
        {"outside", {500, 500, 10, 10}, std::nullopt},
        {"empty", {10, 10, 0, 20}, std::nullopt},
        {"not a number", {nan, 10, 20, 20}, std::nullopt},
    };
    // In "half and half", (50,0,100,100) shares 50×100 with frame 0 and the same with frame 1.
    // Frame 2 standardizes to (100,0,100,100) and ties too, so index 0 wins.
    for (const auto& c : cases) {
        EXPECT_EQ(largestOverlap(c.rect, frames), c.expected) << c.what;
    }
    EXPECT_EQ(largestOverlap({0, 0, 10, 10}, {}), std::nullopt);
}

}  // namespace
}  // namespace zoriva
