/*
 * Checks how neighbours of a lifted display are placed: which side a neighbour is on, the box left
 * for the lifted display once strips are reserved, where the neighbour tiles go around it and
 * which corner gets a label chip. A Neighbour carries an index, its desk frame and a side;
 * `context` turns neighbours into Placed tiles sorted per side. The expected values come from full
 * HD metrics with a margin of 24 and a gap of 16.
 */
#include "zoriva/core/lift.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "rect_near.hpp"

namespace zoriva::core::lift {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

const layout::LayoutMetrics FULL_HD = layout::LayoutMetrics::from_canvas(1920, 1080);
const Rect SPOTLIT{0, 0, 1920, 1080};

// The box reserved for a spotlight with neighbours on the right only.
const Rect RIGHT_ONLY_BOX{24, 24, 1452.8, 1032};
// The scale of a 1920-point-wide neighbour on the right strip beside it.
constexpr double RIGHT_SCALE = 0.32526881720430106;

TEST(LiftSide, FollowsTheLargerRelativeOffsetAndCallsADiagonalHorizontal) {
    struct Case {
        Rect neighbour;
        Side expected;
    };
    const Rect s{0, 0, 100, 100};
    // A diagonal, and a neighbour at the same position, count as horizontal. In the last case the
    // vertical offset of 130 is 1.3 times the mean height of 100, larger than the horizontal
    // offset measured against the mean width of 200, so it counts as Below.
    const Case cases[] = {
        {{100, 0, 100, 100}, Side::Right},
        {{-100, 0, 100, 100}, Side::Left},
        {{0, -100, 100, 100}, Side::Above},
        {{0, 100, 100, 100}, Side::Below},
        {{100, 100, 100, 100}, Side::Right},
        {{-100, -100, 100, 100}, Side::Left},
        {{-100, 100, 100, 100}, Side::Left},
        {{0, 0, 100, 100}, Side::Right},
        // Offsets count relative to the mean size: 300 wide beside 100 high.
        {{150, 130, 300, 100}, Side::Below},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(side(s, c.neighbour), c.expected) << c.neighbour;
    }
}

TEST(LiftBox, ReservesAStripOnlyOnSidesThatHoldNeighbours) {
    struct Case {
        std::vector<Side> sides;
        Rect expected;
    };
    // One side strip takes 1872 - 1452.8 = 419.2, so a left strip moves the box to x = 24 + 419.2
    // = 443.2. Above and below take 242.8 each: 1032 - 2 x 242.8 = 546.4. Repeated sides reserve
    // their strip only once.
    const Case cases[] = {
        {{}, {24, 24, 1872, 1032}},
        {{Side::Right}, RIGHT_ONLY_BOX},
        {{Side::Right, Side::Right}, RIGHT_ONLY_BOX},
        {{Side::Left}, {443.2, 24, 1452.8, 1032}},
        {{Side::Above, Side::Below}, {24, 266.8, 1872, 546.4}},
        {{Side::Left, Side::Right, Side::Above, Side::Below}, {443.2, 266.8, 1033.6, 546.4}},
    };
    for (const Case& c : cases) {
        std::vector<Neighbour> neighbours;
        for (const Side s : c.sides) {
            // Only the side matters to the box, so the frame is left empty.
            neighbours.push_back({1, {}, s});
        }
        EXPECT_THAT(box(neighbours, FULL_HD), RectNear(c.expected, EXACT));
    }
}

TEST(LiftBox, IsAtLeastOnePixel) {
    const layout::LayoutMetrics cramped{100, 100, 1, 50, 16, 8, 12};
    // With margins of 50 on a 100 canvas and two strips, the box is clamped to 1 x 1 instead of
    // going negative.
    EXPECT_EQ(box({{1, {}, Side::Left}, {2, {}, Side::Below}}, cramped), (Rect{87, 50, 1, 1}));
}

TEST(LiftContext, StraddlesTheBoxEdgeAndKeepsTheDeskOffset) {
    const std::vector<Placed> placed =
        context(RIGHT_ONLY_BOX, SPOTLIT, {{1, {1920, 0, 1920, 1080}, Side::Right}}, FULL_HD);
    ASSERT_EQ(placed.size(), 1u);
    const double w = 1920 * RIGHT_SCALE;
    const double h = 1080 * RIGHT_SCALE;
    EXPECT_EQ(placed[0].index, 1u);
    EXPECT_EQ(placed[0].side, Side::Right);
    EXPECT_THAT(placed[0].rect, RectNear((Rect{1239.483870967742, 540 - h / 2, w, h}), EXACT));
    // 38 % of it lies under the lifted box.
    EXPECT_NEAR(RIGHT_ONLY_BOX.x + RIGHT_ONLY_BOX.w - placed[0].rect.x, 0.38 * w, EXACT);
}

TEST(LiftContext, ClampsAFarNeighbourInsideTheMargins) {
    const std::vector<Placed> placed =
        context(RIGHT_ONLY_BOX, SPOTLIT, {{1, {20000, 3000, 1920, 1080}, Side::Right}}, FULL_HD);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_NEAR(placed[0].rect.y + placed[0].rect.h, 1056, EXACT);
}

TEST(LiftContext, PushesOverlappingTilesExactlyAGapApartInsideTheMargins) {
    // Two displays stacked on the right; the lower one is pushed up from the bottom margin
    // and pushes the upper one up in turn.
    const std::vector<Placed> placed = context(
        RIGHT_ONLY_BOX, SPOTLIT,
        {{2, {1920, 1080, 1920, 1080}, Side::Right}, {1, {1920, 0, 1920, 1080}, Side::Right}},
        FULL_HD);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].index, 1u);  // sorted by desk y
    EXPECT_EQ(placed[1].index, 2u);
    const Rect& upper = placed[0].rect;
    const Rect& lower = placed[1].rect;
    EXPECT_NEAR(upper.y, 337.41935483870975, EXACT);
    EXPECT_NEAR(lower.y, 704.7096774193549, EXACT);
    EXPECT_NEAR(lower.y - (upper.y + upper.h), FULL_HD.gap, EXACT);
    EXPECT_NEAR(lower.y + lower.h, 1056, EXACT);
}

TEST(LiftContext, ListsSidesInOrderAndEachStripAlongItsLength) {
    const Rect all_sides_box{443.2, 266.8, 1033.6, 546.4};
    const std::vector<Neighbour> neighbours{
        {1, {0, 1080, 1920, 1080}, Side::Below},    {2, {1920, 0, 1920, 1080}, Side::Right},
        {3, {-1920, 500, 1920, 1080}, Side::Left},  {4, {-1920, -500, 1920, 1080}, Side::Left},
        {5, {500, -1080, 1920, 1080}, Side::Above}, {6, {-1500, -1080, 1920, 1080}, Side::Above},
    };
    const std::vector<Placed> placed = context(all_sides_box, SPOTLIT, neighbours, FULL_HD);
    std::vector<std::size_t> order;
    for (const Placed& p : placed) {
        order.push_back(p.index);
        EXPECT_THAT(p.rect, IsFiniteRect());
    }
    // The sides come out as Left, Right, Above, Below. Left and right strips are ordered by desk y
    // (4 at -500 before 3 at 500), and above strips by desk x (6 at -1500 before 5 at 500).
    EXPECT_EQ(order, (std::vector<std::size_t>{4, 3, 2, 6, 5, 1}));
}

TEST(LiftContext, DegenerateFramesGiveFiniteRectangles) {
    const std::vector<Neighbour> neighbours{
        {1, {NaN, NaN, NaN, NaN}, Side::Left},   {2, {INF, 0, INF, 1080}, Side::Right},
        {3, {0, -INF, 0, 0}, Side::Above},       {4, {0, 1080, -5, 1080}, Side::Below},
        {5, {0, 1080, 1920, 1080}, Side::Below},
    };
    // Every mix of a normal or NaN lifted box with a normal or degenerate spotlit frame keeps the
    // count and finiteness.
    for (const Rect& lifted : {RIGHT_ONLY_BOX, Rect{NaN, NaN, NaN, NaN}}) {
        for (const Rect& spotlit : {SPOTLIT, Rect{NaN, INF, 0, 0}}) {
            const std::vector<Placed> placed = context(lifted, spotlit, neighbours, FULL_HD);
            ASSERT_EQ(placed.size(), neighbours.size());
            for (const Placed& p : placed) {
                EXPECT_THAT(p.rect, IsFiniteRect()) << p;
            }
        }
    }
}

TEST(LiftLabelCorner, KeepsTheChipAwayFromTheLiftedBox) {
    struct Case {
        Side side;
        double centre_x;
        LabelCorner expected;
    };
    const Rect lifted{100, 100, 200, 100};  // centre x 200
    // Left and right neighbours take the top corner on their own side. Below neighbours choose by
    // their centre against the box centre of 200, with a tie going left.
    const Case cases[] = {
        {Side::Left, 50, LabelCorner::TopLeft},      {Side::Right, 350, LabelCorner::TopRight},
        {Side::Above, 250, LabelCorner::TopLeft},    {Side::Below, 250, LabelCorner::BottomRight},
        {Side::Below, 200, LabelCorner::BottomLeft}, {Side::Below, 150, LabelCorner::BottomLeft},
    };
    for (const Case& c : cases) {
        // A 20 x 20 tile centred on `centre_x`; only the side and the horizontal centre affect the
        // result here.
        const Placed placed{1, {c.centre_x - 10, 0, 20, 20}, c.side};
        EXPECT_EQ(label_corner(placed, lifted), c.expected) << placed;
    }
}

}  // namespace
}  // namespace zoriva::core::lift
