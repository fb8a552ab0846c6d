/*
 * Checks where DisplayParking puts a canvas beside the real displays. spots lists candidates at
 * display corners, and bestSpot ranks them by fewest contacts, then distance from the main
 * display, then corner order. plan adds a pin for every display. nearestPoint and strayWindows are
 * checked on fixed inputs, and a randomised test confirms that a chosen spot meets displays at
 * corner points only.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "zoriva/sinks/DisplayParking.hpp"

namespace zoriva::DisplayParking {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;

const Size canvas{1920, 1080};
const DeskDisplay mainDisplay{1, {0, 0, 1920, 1080}, true};

TEST(DisplayParking, LoneMainDisplayParksOffItsBottomRightCorner) {
    const auto candidates = spots(canvas, {mainDisplay});
    EXPECT_THAT(candidates, ElementsAre(Field(&Spot::corner, Corner::bottomRight),
                                        Field(&Spot::corner, Corner::bottomLeft),
                                        Field(&Spot::corner, Corner::topRight),
                                        Field(&Spot::corner, Corner::topLeft)));
    // All four candidates touch once and sit symmetrically about the display, so corner order
    // decides: the canvas's top-left goes at the display's bottom-right corner, 1920, 1080.
    EXPECT_EQ(bestSpot(canvas, {mainDisplay}),
              (Spot{{1920, 1080}, 1, Corner::bottomRight, {1920, 1080}, 1}));
}

TEST(DisplayParking, KeepsOffTheMainDisplayWhenAnotherOffersASpot) {
    const DeskDisplay second{2, {1920, 0, 1920, 1080}, false};
    const auto candidates = spots(canvas, {mainDisplay, second});
    // Spots along the shared column would share an edge with the other display.
    EXPECT_THAT(candidates,
                ElementsAre(Field(&Spot::origin, Point{-1920, 1080}), Field(&Spot::origin, Point{-1920, -1080}),
                            Field(&Spot::origin, Point{3840, 1080}), Field(&Spot::origin, Point{3840, -1080})));
    // Both right-hand spots lie on display 2, farther from the main display than the left ones. Of
    // those two, bottomRight leads the corner order.
    EXPECT_EQ(bestSpot(canvas, {mainDisplay, second}),
              (Spot{{3840, 1080}, 2, Corner::bottomRight, {3840, 1080}, 1}));
}

TEST(DisplayParking, PrefersFewerContactsThenDistanceThenCornerThenAnchor) {
    // A 2 x 2 grid leaves every outer corner with one contact; the farthest
    // from the main display's centre are off display 4.
    const std::vector<DeskDisplay> grid{{3, {0, 1080, 1920, 1080}, false},
                                        {1, {0, 0, 1920, 1080}, true},
                                        {4, {1920, 1080, 1920, 1080}, false},
                                        {2, {1920, 0, 1920, 1080}, false}};
    EXPECT_EQ(bestSpot(canvas, grid), (Spot{{3840, 2160}, 4, Corner::bottomRight, {3840, 2160}, 1}));

    // A gap exactly one canvas wide: spots in it touch both displays.
    const std::vector<DeskDisplay> gapped{mainDisplay, {2, {3840, 0, 1920, 1080}, false}};
    // The gap runs from 1920 to 3840, so a canvas at x 1920 spans it exactly and touches a corner
    // of each display. Those four candidates have two contacts, and the spot off display 2's far
    // corner, with one contact, wins.
    const auto candidates = spots(canvas, gapped);
    EXPECT_EQ(candidates.size(), 8u);
    for (const Spot& spot : candidates) EXPECT_EQ(spot.contacts, spot.origin.x == 1920 ? 2 : 1) << spot;
    EXPECT_EQ(bestSpot(canvas, gapped), (Spot{{5760, 1080}, 2, Corner::bottomRight, {5760, 1080}, 1}));
}

// A 1920 x 1080 main display and a shorter 1280 x 1024 one to its right: the
// spot above-right of the second is farthest from the main display, but on
// X11 nothing above the framebuffer's origin can be shown.
TEST(DisplayParking, FromTheOriginKeepsEverySpotRightOfAndBelowIt) {
    const std::vector<DeskDisplay> desk{mainDisplay, {2, {1920, 0, 1280, 1024}, false}};
    const Size small{1280, 720};
    // By default the spot above display 2 wins, its origin at y -720 because the small canvas is
    // 720 high. With fromOrigin it drops below instead, to y 1024 where display 2 ends.
    EXPECT_EQ(bestSpot(small, desk), (Spot{{3200, -720}, 2, Corner::topRight, {3200, 0}, 1}));
    EXPECT_EQ(bestSpot(small, desk, Reach::fromOrigin), (Spot{{3200, 1024}, 2, Corner::bottomRight, {3200, 1024}, 1}));
    for (const Spot& spot : spots(canvas, {mainDisplay}, Reach::fromOrigin)) {
        EXPECT_TRUE(spot.origin.x >= 0 && spot.origin.y >= 0) << spot;
    }
    // With one display, the only spot right of and below the origin is off its bottom-right
    // corner.
    EXPECT_EQ(plan(canvas, {{1, {0, 0, 1920, 1080}, true}}, Reach::fromOrigin)->spot.origin, (Point{1920, 1080}));
}

TEST(DisplayParking, RejectsSpotsAlignedAlongAnEdge) {
    // A display right below the main display's bottom-right spot, flush with it.
    const std::vector<DeskDisplay> desk{mainDisplay, {2, {1920, 2160, 1920, 1080}, false}};
    // A canvas at 1920, 1080 would end at y 2160, sharing display 2's top edge from x 1920 to
    // 3840.
    for (const Spot& spot : spots(canvas, desk)) EXPECT_NE(spot.origin, (Point{1920, 1080})) << spot;
}

TEST(DisplayParking, NothingForAnEmptySizeOrDesk) {
    // A zero, negative or NaN side yields no candidates, and an empty desk yields no spot or plan.
    EXPECT_THAT(spots({0, 1080}, {mainDisplay}), IsEmpty());
    EXPECT_THAT(spots({1920, -1}, {mainDisplay}), IsEmpty());
    EXPECT_THAT(spots({NAN, 1080}, {mainDisplay}), IsEmpty());
    EXPECT_EQ(bestSpot(canvas, {}), std::nullopt);
    EXPECT_EQ(plan(canvas, {}), std::nullopt);
}

TEST(DisplayParking, PlanPinsEveryDisplayByID) {
    const std::vector<DeskDisplay> desk{{9, {1920, 0, 1280, 1024}, false}, mainDisplay,
                                        {4, {-1280, 100, 1280, 720}, false}};
    const auto made = plan(canvas, desk);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->spot, bestSpot(canvas, desk));
    // Pins come out sorted by display ID rather than in desk order, each holding its display's
    // current origin.
    EXPECT_THAT(made->pins, ElementsAre(Pin{1, {0, 0}}, Pin{4, {-1280, 100}}, Pin{9, {1920, 0}}));
}

// Any spot chosen on a random desk touches the real displays at corner points only.
TEST(DisplayParking, ChosenSpotNeverSharesAnEdgeOrArea) {
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int> count(1, 5);
    std::uniform_int_distribution<int> step(-4, 4);
    std::uniform_int_distribution<int> sizes(1, 4);
    int parked = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        std::vector<DeskDisplay> desk;
        const int displays = count(random);
        // Index 0 is the main display. Steps of 480 and 270 are a quarter of 1920 and 1080, so
        // origins run from -1920 to 1920 across.
        for (int index = 0; index < displays; ++index) {
            // A coarse grid makes shared edges and corners common.
            desk.push_back({std::uint32_t(index + 1),
                            {step(random) * 480.0, step(random) * 270.0, sizes(random) * 480.0,
                             sizes(random) * 270.0},
                            index == 0});
        }
        const Size size{sizes(random) * 480.0, sizes(random) * 270.0};
        const auto spot = bestSpot(size, desk);
        if (!spot) continue;
        ++parked;
        const Rect placed{spot->origin.x, spot->origin.y, size.width, size.height};
        int corners = 0;
        for (const DeskDisplay& display : desk) {
            const double overlapX = std::min(placed.maxX(), display.frame.maxX()) -
                                    std::max(placed.minX(), display.frame.minX());
            const double overlapY = std::min(placed.maxY(), display.frame.maxY()) -
                                    std::max(placed.minY(), display.frame.minY());
            // Non-negative overlap on both axes means the rectangles meet, and both zero is a
            // corner point: canvas 1920..3840 below main 0..1920 gives 0 and 0. Any positive
            // overlap means a shared edge or area.
            const bool touches = overlapX >= 0 && overlapY >= 0;
            EXPECT_FALSE(touches && (overlapX > 0 || overlapY > 0))
                << "trial " << trial << ": " << *spot << " against " << display;
            corners += touches ? 1 : 0;
        }
        // Every display met at a corner must be counted in contacts, and a spot must meet at least
        // one display.
        EXPECT_EQ(corners, spot->contacts);
        EXPECT_GE(corners, 1);
    }
    EXPECT_GT(parked, 1000);
}

TEST(NearestPoint, ClampsStrictlyInsideTheNearestDisplay) {
    const std::vector<Rect> displays{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const struct {
        Point point;
        std::optional<Point> expected;
    } cases[] = {
        {{100, 200}, Point{100, 200}},
        {{5000, 500}, Point{3199, 500}},
        {{1920.5, 1050}, Point{1919, 1050}},   // just right of the first display
        {{-50, 2000}, Point{0, 1079}},
        {{2000, -10}, Point{2000, 0}},
        {{NAN, 10}, std::nullopt},
    };
    // Points are clamped into min to max - 1 of the nearest display. So 5000 lands on 3199, and
    // 1920.5 at y 1050 becomes 1919, being 0.5 from the first display but 26 below the second. The
    // tie below is measured to the clamped points 99 and 200, both 50.5 away.
    for (const auto& c : cases) EXPECT_EQ(nearestPoint(c.point, displays), c.expected) << c.point;
    // Equally near to both: the earlier display wins.
    EXPECT_EQ(nearestPoint({149.5, 50}, {{0, 0, 100, 100}, {200, 0, 100, 100}}), (Point{99, 50}));
    // Neither display can hold a point: one is narrower than a pixel and the other's height is
    // NaN.
    EXPECT_EQ(nearestPoint({10, 10}, {{0, 0, 0.5, 100}, {0, 0, 100, NAN}}), std::nullopt);
    EXPECT_EQ(nearestPoint({10, 10}, {}), std::nullopt);
}

TEST(StrayWindows, OnlyOrdinaryWindowsOfOthersCentredOnTheDisplay) {
    const Rect display{3840, 1080, 1920, 1080};
    const std::vector<WindowRecord> windows{
        {1, "Editor", 300, 0, {3900, 1100, 800, 600}},
        {2, "Zoriva", 42, 0, {3900, 1100, 800, 600}},    // our own
        {3, "Dock", 301, 20, {3900, 1100, 800, 600}},    // another layer
        {4, "Browser", 302, 0, {3000, 1100, 800, 600}},  // centre on the real desk
        {5, "Terminal", 303, 0, {4000, 1500, -200, -300}},
    };
    // A window is kept when its centre falls inside the display, its fourth value is 0 and its
    // third is not the 42 passed in. Window 5's negative size puts its centre at 3900, 1350,
    // inside, and its frame passes on unchanged. Window 4's centre at 3400 lies left of 3840.
    EXPECT_THAT(strayWindows(windows, display, 42),
                ElementsAre(StrayWindow{1, "Editor", 300, {3900, 1100, 800, 600}},
                            StrayWindow{5, "Terminal", 303, {4000, 1500, -200, -300}}));
}

}  // namespace
}  // namespace zoriva::DisplayParking
