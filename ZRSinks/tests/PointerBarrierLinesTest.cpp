/*
 * Checks pointerBarrierLines, which turns a region lying outside the displays into four lines
 * along its edges, in the order left, right, up, down, each tagged with the way out it allows.
 * Each line reaches past the region's corners by the given amount. It stops short where it would
 * run along the seam between two listed display frames, and it never starts below zero. The
 * expected values are traced by hand from the region and the reach.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zoriva/sinks/PointerBarrierLines.hpp"

namespace zoriva {
namespace {

using Exit = BarrierLine::Exit;
using ::testing::ElementsAre;

// Rects are x, y, width, height, so the region spans x 1920 to 2520 and y 1080 to 1680.
const Rect mainFrame{0, 0, 1920, 1080};
// Parked off the main display's bottom-right corner.
const Rect region{1920, 1080, 600, 600};

TEST(PointerBarrierLines, EachEdgeReachesPastTheCornersAndLetsThePointerOut) {
    // With a reach of 128, the left edge at x 1920 runs from 1080 − 128 = 952 to 1680 + 128 =
    // 1808, and the top edge at y 1080 runs from 1792 to 2520 + 128 = 2648.
    EXPECT_THAT(pointerBarrierLines(region, {mainFrame}, 128),
                ElementsAre(BarrierLine{1920, 952, 1920, 1808, Exit::left},
                            BarrierLine{2520, 952, 2520, 1808, Exit::right},
                            BarrierLine{1792, 1080, 2648, 1080, Exit::up},
                            BarrierLine{1792, 1680, 2648, 1680, Exit::down}));
}

// Where the line would run between two real displays, the reach stops short,
// so the pointer still crosses between them there.
TEST(PointerBarrierLines, ReachStopsBeforeTheSeamOfTwoRealDisplays) {
    const struct {
        const char* name;
        std::vector<Rect> frames;
        BarrierLine left;
        BarrierLine top;
    } cases[] = {
        {"a display right of the main one, ending 20 rows above the region",
         {mainFrame, {1920, 0, 800, 1060}},
         {1920, 1060, 1920, 1808, Exit::left},
         {1792, 1080, 2648, 1080, Exit::up}},
        {"a display below the main one, ending 40 columns left of the region",
         {mainFrame, {0, 1080, 1880, 1080}},
         {1920, 952, 1920, 1808, Exit::left},
         {1880, 1080, 2648, 1080, Exit::up}},
        {"a display far off the line changes nothing",
         {mainFrame, {5000, 0, 100, 100}},
         {1920, 952, 1920, 1808, Exit::left},
         {1792, 1080, 2648, 1080, Exit::up}},
    };
    // In the first case the right-hand display shares x 1920 with the main one down to row 1060,
    // so the left line starts there instead of at 952. In the second case the lower display shares
    // row 1080 up to column 1880, so the top line starts there instead of at 1792.
    for (const auto& c : cases) {
        const auto lines = pointerBarrierLines(region, c.frames, 128);
        EXPECT_EQ(lines[0], c.left) << c.name;
        EXPECT_EQ(lines[2], c.top) << c.name;
    }
}

TEST(PointerBarrierLines, NeverReachBelowZero) {
    // Reaching 128 from y 50 or x 0 would give −78 and −128, and both are held at 0, while the far
    // ends still reach 150 + 128 and 100 + 128.
    const auto lines = pointerBarrierLines({0, 50, 100, 100}, {{100, 150, 100, 100}}, 128);
    EXPECT_EQ(lines[0], (BarrierLine{0, 0, 0, 278, Exit::left}));
    EXPECT_EQ(lines[2], (BarrierLine{0, 50, 228, 50, Exit::up}));
}

}  // namespace
}  // namespace zoriva
