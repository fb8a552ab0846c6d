/*
 * Checks that screenSizeHolding grows the floor to reach the far edge of every non-empty
 * rectangle, clamping edges that would pass 32 bits, and that holds treats right and bottom edges
 * as exclusive.
 */
#include "zoriva/host/ScreenGrowth.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zoriva::host {
namespace {

TEST(ScreenGrowth, TheScreenHoldsEveryShownRectangleAndNeverDropsBelowItsFloor) {
    const struct {
        const char* what;
        ScreenSize floor;
        std::vector<PixelRect> shown;
        ScreenSize expected;
    } cases[] = {
        {"nothing shown keeps the floor", {3200, 1080}, {}, {3200, 1080}},
        {"a region off the bottom-right corner", {3200, 1080}, {{0, 0, 1920, 1080}, {3200, 1080, 1280, 720}}, {4480, 1800}},
        {"a larger floor stays", {8000, 4000}, {{3200, 1080, 1280, 720}}, {8000, 4000}},
        {"empty rectangles add nothing", {100, 100}, {{5000, 5000, 0, 720}, {5000, 5000, 720, -1}}, {100, 100}},
        {"edges beyond 32 bits saturate", {0, 0}, {{INT32_MAX, 10, 100, 10}}, {INT32_MAX, 20}},
    };
    // Example: a 1280x720 region at 3200,1080 ends at 4480,1800, which passes the 3200x1080 floor
    // on both axes.
    for (const auto& c : cases) EXPECT_EQ(screenSizeHolding(c.floor, c.shown), c.expected) << c.what;
}

TEST(ScreenGrowth, HoldsUsesHalfOpenEdges) {
    // A rectangle ending exactly at the size fits, while one pixel short, or a negative x, does
    // not.
    EXPECT_TRUE(holds({4480, 1800}, {3200, 1080, 1280, 720}));
    EXPECT_FALSE(holds({4479, 1800}, {3200, 1080, 1280, 720}));
    EXPECT_FALSE(holds({4480, 1800}, {-1, 0, 10, 10}));
}

}  // namespace
}  // namespace zoriva::host
