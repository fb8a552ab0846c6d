/*
 * Checks the layout engine that turns display aspects and a canvas into on-screen rectangles:
 * metric scaling, the spotlight rail, packing of rows or columns, the multi-row split, justified
 * rows, corner insets and the desk arrangement. Most cases run against `FULL_HD`, whose metrics
 * come from a 1920 x 1080 canvas. Expected rectangles are written as the arithmetic that produces
 * them, so a failure can be traced back through margin, gap and fit. The last tests feed NaN,
 * infinities, zero, negatives and subnormal aspects through every layout and require finite
 * rectangles of the same count.
 */
#include "zoriva/core/layout.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>

#include "rect_near.hpp"

namespace zoriva::core::layout {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double WIDE = 16.0 / 9;

const LayoutMetrics FULL_HD = LayoutMetrics::from_canvas(1920, 1080);

// The size is asserted first so the indexed loop stays in range, and each mismatch is tagged with
// its index.
void expect_rects(const std::vector<Rect>& actual, const std::vector<Rect>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_THAT(actual[i], RectNear(expected[i], EXACT)) << "rectangle " << i;
    }
}

TEST(LayoutMetrics, ScaleWithTheSmallerSideOfTheCanvas) {
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        LayoutMetrics expected;
    };
    // In every row the expected unit is the smaller of width/1920 and height/1080, and margin,
    // gap, inset_margin and inset_gap are 24, 16, 8 and 12 times that unit. For example, 1280 x
    // 720 gives unit 2/3 and margin 16.
    const Case cases[] = {
        {1920, 1080, {1920, 1080, 1, 24, 16, 8, 12}},
        {1280, 720, {1280, 720, 2.0 / 3, 16, 32.0 / 3, 16.0 / 3, 8}},
        {3840, 1080, {3840, 1080, 1, 24, 16, 8, 12}},  // ultrawide: the height decides
        {960, 1080, {960, 1080, 0.5, 12, 8, 4, 6}},
    };
    for (const Case& c : cases) {
        const LayoutMetrics m = LayoutMetrics::from_canvas(c.width, c.height);
        SCOPED_TRACE(m);
        // Only the derived fields are compared; the width and height in `expected` are not
        // checked.
        EXPECT_NEAR(m.unit, c.expected.unit, EXACT);
        EXPECT_NEAR(m.margin, c.expected.margin, EXACT);
        EXPECT_NEAR(m.gap, c.expected.gap, EXACT);
        EXPECT_NEAR(m.inset_margin, c.expected.inset_margin, EXACT);
        EXPECT_NEAR(m.inset_gap, c.expected.inset_gap, EXACT);
    }
}

TEST(RailFraction, StepsThroughTheSpotlightSizesAndStopsAtTheLast) {
    // Each step takes 0.1 off a starting 0.4, and the fraction stays at 0.1 from step 3 on.
    const std::map<std::uint32_t, double> cases{{0, 0.4}, {1, 0.3}, {2, 0.2},
                                                {3, 0.1}, {4, 0.1}, {7, 0.1}};
    for (const auto& [step, fraction] : cases) {
        EXPECT_NEAR(rail_fraction(step), fraction, EXACT) << "step " << step;
    }
}

TEST(FitInside, CentresTheLargestRectOfTheAspect) {
    struct Case {
        double aspect;
        Rect box;
        Rect expected;
    };
    // A 1.6 aspect in 1481.6 x 1032 is limited by width: 1481.6 / 1.6 = 926 high, centred at 24 +
    // (1032 - 926) / 2 = 77. A square in 300 x 100 is 100 x 100 at x = 10 + (300 - 100) / 2 = 110.
    const Case cases[] = {
        {1.6, {24, 24, 1481.6, 1032}, {24, 77, 1481.6, 926}},  // a 16:10 spotlight
        {2, {0, 0, 200, 100}, {0, 0, 200, 100}},               // exact fit
        {4, {0, 0, 200, 100}, {0, 25, 200, 50}},
        {1, {10, 20, 300, 100}, {110, 20, 100, 100}},
        {0, {10, 20, 300, 100}, {110, 20, 100, 100}},  // degenerate aspects are square
        {-2, {10, 20, 300, 100}, {110, 20, 100, 100}},
        {NaN, {10, 20, 300, 100}, {110, 20, 100, 100}},
        {INF, {10, 20, 300, 100}, {110, 20, 100, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_THAT(fit_inside(c.aspect, c.box), RectNear(c.expected, EXACT)) << c.aspect;
    }
}

TEST(Pack, PacksTilesTightlyAndCentresTheRun) {
    struct Case {
        std::vector<double> aspects;
        Rect area;
        bool vertical;
        std::vector<Rect> expected;
    };
    // For aspects 1 and 2 in a 500 x 100 row with gap 20, the tiles are 100 and 200 wide and the
    // run is 320. The leftover 180 is split, so the run starts at 90 and the second tile at 90 +
    // 100 + 20 = 210. A 16:9 tile in a 500 x 1000 column is 281.25 high, at y = (1000 - 281.25) /
    // 2.
    const Case cases[] = {
        {{}, {0, 0, 500, 100}, false, {}},
        {{1, 2}, {0, 0, 500, 100}, false, {{90, 0, 100, 100}, {210, 0, 200, 100}}},
        {{WIDE}, {0, 0, 500, 1000}, true, {{0, 359.375, 500, 281.25}}},
        // Degenerate aspects are square.
        {{NaN, -1, 0},
         {0, 0, 340, 100},
         false,
         {{0, 0, 100, 100}, {120, 0, 100, 100}, {240, 0, 100, 100}}},
        // The rail's two tiles: cells 508 high, tiles 210.6 high, run 437.2.
        {{WIDE, WIDE},
         {1521.6, 24, 374.4, 1032},
         true,
         {{1521.6, 321.4, 374.4, 210.6}, {1521.6, 548, 374.4, 210.6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.area);
        // Columns use a gap of 16 and rows a gap of 20, matching the numbers traced in the cases.
        expect_rects(pack(c.aspects, c.area, c.vertical, c.vertical ? 16 : 20), c.expected);
    }
}

TEST(Rail, SitsInTheRightHandColumnOfTheAvailableArea) {
    // 80 % spotlight: the rail is 374.4 wide and starts at x = 1521.6.
    const std::vector<Rect> rects = rail({WIDE, 1}, FULL_HD, rail_fraction(2));
    // A 210.6-high 16:9 tile, a gap of 16 and a 374.4 square make a run of 601, so the rail starts
    // at 24 + (1032 - 601) / 2 = 239.5 and the square at 239.5 + 210.6 + 16 = 466.1.
    expect_rects(rects, {{1521.6, 239.5, 374.4, 210.6}, {1521.6, 466.1, 374.4, 374.4}});
    // One 90 % step further the rail narrows to 187.2.
    const std::vector<Rect> narrow = rail({1}, FULL_HD, rail_fraction(7));
    // At fraction 0.1 the rail is 0.1 x 1872 = 187.2 wide, at x = 1896 - 187.2, and the square is
    // centred at y = 24 + (1032 - 187.2) / 2 = 446.4.
    expect_rects(narrow, {{1708.8, 446.4, 187.2, 187.2}});
}

TEST(Split, PutsFourOrMoreDisplaysOnTwoRowsWithTheLargerHalfOnTop) {
    struct Case {
        std::size_t displays;
        std::vector<std::size_t> rows;
    };
    // From four displays on, the top row gets the rounded-up half: 5 gives 3 + 2 and 7 gives 4 +
    // 3.
    const Case cases[] = {{1, {1}},    {2, {2}},    {3, {3}},   {4, {2, 2}},
                          {5, {3, 2}}, {7, {4, 3}}, {8, {4, 4}}};
    for (const Case& c : cases) {
        const std::vector<Rect> rects = split(std::vector<double>(c.displays, WIDE), FULL_HD);
        ASSERT_EQ(rects.size(), c.displays);
        std::vector<std::size_t> rows;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            // A new row is counted whenever a rectangle's y differs from the one before it, so
            // rows must come out top row first.
            if (i == 0 || rects[i].y != rects[i - 1].y) {
                rows.push_back(0);
            }
            ++rows.back();
        }
        EXPECT_EQ(rows, c.rows) << c.displays << " displays";
    }
    EXPECT_TRUE(split({}, FULL_HD).empty());
}

TEST(Split, FillsTheWidthAtEqualHeightAndShrinksAllRowsByOneFactor) {
    // Three fit in one row 345 high: not enlarged to the 1032 of room.
    expect_rects(split({WIDE, WIDE, WIDE}, FULL_HD),
                 {{24, 367.5, 1872.0 / 3 - 32.0 / 3, 345},
                  {24 + 1840.0 / 3 + 16, 367.5, 1840.0 / 3, 345},
                  {24 + 2 * (1840.0 / 3 + 16), 367.5, 1840.0 / 3, 345}});
    // Two rows of two would be 2 x 522 + 16 high: both shrink to 508.
    const double width = 508 * WIDE;
    // The pair of 508-high tiles is centred in the 1872 of available width, starting from the
    // margin of 24.
    const double x = 24 + (1872 - (2 * width + 16)) / 2;
    expect_rects(split({WIDE, WIDE, WIDE, WIDE}, FULL_HD), {{x, 24, width, 508},
                                                            {x + width + 16, 24, width, 508},
                                                            {x, 548, width, 508},
                                                            {x + width + 16, 548, width, 508}});
    // 3 + 2: rows of 345 and 522 fit, and the block is centred.
    const std::vector<Rect> five = split(std::vector<double>(5, WIDE), FULL_HD);
    // Rows of 345 and 522 plus a gap of 16 make 883, centred at 24 + (1032 - 883) / 2 = 98.5. The
    // second row then starts at 98.5 + 345 + 16 = 459.5.
    EXPECT_NEAR(five[0].y, 98.5, EXACT);
    EXPECT_NEAR(five[0].h, 345, EXACT);
    EXPECT_NEAR(five[3].y, 459.5, EXACT);
    EXPECT_NEAR(five[3].h, 522, EXACT);
}

TEST(Justify, SanitisesAspectsAndSkipsEmptyRows) {
    // NaN and 0 become squares, and the empty second row contributes nothing. Two 100 squares with
    // a gap of 10 fill the 210 width exactly and are centred at y = (1000 - 100) / 2 = 450.
    const std::vector<Rect> rects = justify({{NaN, 0}, {}}, {0, 0, 210, 1000}, 10);
    expect_rects(rects, {{0, 450, 100, 100}, {110, 450, 100, 100}});
}

TEST(Insets, SitOnOneBottomLineEndingInTheCorner) {
    // 1280 x 720: cells of 243.2 x 187.2, 21.33 from the bottom-right edges.
    const LayoutMetrics hd = LayoutMetrics::from_canvas(1280, 720);
    // The edge is margin plus inset_margin, 16 + 16/3 here and 24 + 8 = 32 at full HD. It puts the
    // right edge at 1888 and the bottom at 1048.
    const double edge = 64.0 / 3;
    expect_rects(insets({243.2 / 187.2}, hd),
                 {{1280 - edge - 243.2, 720 - edge - 187.2, 243.2, 187.2}});
    // Input order runs left to right; the last inset is in the corner.
    expect_rects(insets({1, WIDE}, FULL_HD), {{1888 - 364.8 - 12 - 280.8, 767.2, 280.8, 280.8},
                                              {1888 - 364.8, 842.8, 364.8, 205.2}});
    EXPECT_TRUE(insets({}, FULL_HD).empty());
}

TEST(Insets, ShrinkUniformlyWhenTheyOverflowTheWidth) {
    // Six 16:9 insets want 2188.8 of 1796 available.
    const std::vector<Rect> rects = insets(std::vector<double>(6, WIDE), FULL_HD);
    ASSERT_EQ(rects.size(), 6u);
    const double w = 299.3333333333333;
    const double h = 168.37499999999997;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        EXPECT_THAT(rects[i],
                    RectNear((Rect{32 + static_cast<double>(i) * (w + 12), 1048 - h, w, h}), EXACT))
            << "inset " << i;
    }
}

TEST(Insets, NeverGrowNegative) {
    // Canvas too narrow for even the gaps: the insets collapse to nothing.
    const LayoutMetrics tiny{100, 100, 1, 24, 16, 8, 12};
    for (const Rect& rect : insets(std::vector<double>(10, WIDE), tiny)) {
        EXPECT_EQ(rect.w, 0);
        EXPECT_EQ(rect.h, 0);
    }
}

TEST(Desk, KeepsTheArrangementAndSeparatesTouchingDisplaysByHalfAGap) {
    const std::vector<Rect> frames{{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}};
    // The two frames together are 3840 x 1080. Fitting that into 1872 x 1032 scales by 0.4875,
    // giving 936 x 526.5 each at y = 24 + (1032 - 526.5) / 2 = 276.75.
    expect_rects(desk_fitted(frames, FULL_HD),
                 {{24, 276.75, 936, 526.5}, {960, 276.75, 936, 526.5}});
    const std::vector<Rect> rects = desk(frames, FULL_HD);
    // `desk` then pulls every side in by 4, a quarter gap: 936 - 8 = 928, 526.5 - 8 = 518.5, and
    // the touching edges end up 8, half a gap, apart.
    expect_rects(rects, {{28, 280.75, 928, 518.5}, {964, 280.75, 928, 518.5}});
    EXPECT_NEAR(rects[1].x - (rects[0].x + rects[0].w), FULL_HD.gap / 2, EXACT);
}

TEST(Desk, ShrinksATinyDisplayByAQuarterOfItsOwnSizeAtMost) {
    // An 8 x 8 display scales to only a few points, so the fixed inset of 4 on each side would
    // wipe it out; the expected size keeps it positive.
    const std::vector<Rect> rects = desk({{0, 0, 1920, 1080}, {1920, 0, 8, 8}}, FULL_HD);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_NEAR(rects[1].w, 3.8222222222222224, EXACT);
    EXPECT_NEAR(rects[1].h, 3.8222222222222224, EXACT);
}

TEST(Desk, DegenerateFramesGiveFiniteRectangles) {
    // The cases cover an all-NaN frame, NaN and infinite neighbours, a zero-size frame and a
    // negative width.
    const std::vector<std::vector<Rect>> desks{
        {{NaN, NaN, NaN, NaN}},
        {{0, 0, 1920, 1080}, {NaN, 0, 1920, 1080}},
        {{0, 0, 1920, 1080}, {INF, -INF, INF, INF}},
        {{0, 0, 0, 0}},
        {{5, 5, 0, 0}, {5, 5, -10, 0}},
    };
    for (const auto& frames : desks) {
        const std::vector<Rect> rects = desk(frames, FULL_HD);
        ASSERT_EQ(rects.size(), frames.size());
        for (const Rect& rect : rects) {
            EXPECT_THAT(rect, IsFiniteRect());
            EXPECT_GE(rect.w, 0);
            EXPECT_GE(rect.h, 0);
        }
    }
    EXPECT_TRUE(desk({}, FULL_HD).empty());
}

TEST(Split, ASliverOfAnAspectStaysFinite) {
    // The smallest subnormal aspect still fills the full 1032 height, and its width stays finite
    // instead of overflowing or turning NaN.
    const double sliver = std::numeric_limits<double>::denorm_min();
    for (const Rect& rect : split({sliver}, FULL_HD)) {
        EXPECT_THAT(rect, IsFiniteRect());
        EXPECT_NEAR(rect.h, 1032, EXACT);
    }
}

TEST(Layouts, DegenerateAspectsGiveFiniteRectangles) {
    // The same mix of degenerate aspects runs through every layout, both at full HD and on a 0 x 0
    // canvas whose metrics are all derived from zero.
    const std::vector<double> aspects{NaN, INF, -INF,
                                      0,   -1,  std::numeric_limits<double>::denorm_min()};
    const LayoutMetrics empty = LayoutMetrics::from_canvas(0, 0);
    for (const LayoutMetrics& m : {FULL_HD, empty}) {
        SCOPED_TRACE(m);
        for (const auto& rects : {rail(aspects, m, 0.2), split(aspects, m), insets(aspects, m),
                                  pack(aspects, m.available(), false, m.gap)}) {
            ASSERT_EQ(rects.size(), aspects.size());
            for (const Rect& rect : rects) {
                EXPECT_THAT(rect, IsFiniteRect());
            }
        }
    }
}

}  // namespace
}  // namespace zoriva::core::layout
