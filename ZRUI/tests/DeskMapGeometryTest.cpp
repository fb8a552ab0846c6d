/*
 * Tests DeskMapGeometry::fit, which scales display frames from desk coordinates into a map of a
 * given size. Its numeric arguments are padding, seam width and minimum hit size. Each laid-out
 * item has a drawn rect and a possibly larger hit rect. item(point) picks the display under a
 * point, and preferredHeight sizes the map for a given width.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Tiles.hpp"
#include "zoriva/ui/DeskMapGeometry.hpp"

namespace zoriva {
namespace {

using testing::tile;

// Every tile here is display 1; only the id and desk frame affect the layout.
DisplayTile at(const char* id, Rect frame) {
    DisplayTile t = tile(id, 1);
    t.deskFrame = frame;
    return t;
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() && inner.minY() >= outer.minY() && inner.maxX() <= outer.maxX() &&
           inner.maxY() <= outer.maxY();
}

Point centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

TEST(DeskMapGeometry, OneDisplayFillsTheMapLessThePadding) {
    const auto layout = DeskMapGeometry::fit({at("a", {0, 0, 1920, 1080})}, {400, 300}, 10, 4, 24);
    // Width limits the scale: 1920 fits into 400 − 2×10 = 380. The 1080 height then scales to
    // 213.75 and is centred vertically at (300 − 213.75)/2 = 43.125.
    EXPECT_DOUBLE_EQ(layout.scale, 380.0 / 1920);
    EXPECT_EQ(layout.contentRect, (Rect{10, 43.125, 380, 213.75}));
    ASSERT_EQ(layout.items.size(), 1u);
    // Inset by half the seam, edges snapped to half points.
    EXPECT_EQ(layout.items[0].rect, (Rect{12, 45, 376, 210}));
    // A display already larger than 24 points keeps its drawn rect as its hit rect.
    EXPECT_EQ(layout.items[0].hitRect, layout.items[0].rect);
}

TEST(DeskMapGeometry, NeighboursShowASeamAndKeepTheirDeskPlaces) {
    // Given out of desk order, with the second one's frame written with a negative size.
    const auto layout = DeskMapGeometry::fit(
        {at("b", {3840, 1080, -1920, -1080}), at("a", {0, 0, 1920, 1080})}, {400, 200}, 0, 4, 24);
    ASSERT_EQ(layout.items.size(), 2u);
    // b normalises to {1920, 0, 1920, 1080}, so the desk is 3840×1080 and the scale is 400/3840.
    // The height becomes 112.5, centred at 43.75, then inset by 2 for the seam and snapped.
    EXPECT_EQ(layout.rect("a"), (Rect{2, 46, 196, 108.5}));
    EXPECT_EQ(layout.rect("b"), (Rect{202, 46, 196, 108.5}));
    EXPECT_EQ(layout.rect("missing"), std::nullopt);
    // item returns the display whose rect holds the point, and nullopt when the point is in no
    // rect.
    EXPECT_EQ(layout.item({100, 100})->id, DisplayID("a"));
    EXPECT_EQ(layout.item({300, 100})->id, DisplayID("b"));
    EXPECT_EQ(layout.item({200, 100}), std::nullopt);  // in the seam
    EXPECT_EQ(layout.item({100, 10}), std::nullopt);   // above the desk
}

// The tiny display lies far from a, so it scales well below a point. Its drawn rect keeps at least
// half a point per side. Its hit rect grows to 24 and must stay inside the 400×300 map while still
// covering the drawn centre.
TEST(DeskMapGeometry, ATinyFarDisplayGetsAFullHitAreaInsideTheMap) {
    const Size size{400, 300};
    const auto layout = DeskMapGeometry::fit({at("a", {0, 0, 1920, 1080}), at("tiny", {10000, 5000, 10, 10})},
                                             size, 10, 4, 24);
    ASSERT_EQ(layout.items.size(), 2u);
    const auto& tiny = layout.items[1];
    // Prints the whole layout if any check below fails.
    SCOPED_TRACE(::testing::Message() << layout);
    EXPECT_GE(tiny.rect.width, 0.5);
    EXPECT_GE(tiny.rect.height, 0.5);
    EXPECT_GE(tiny.hitRect.width, 24);
    EXPECT_GE(tiny.hitRect.height, 24);
    EXPECT_TRUE(inside(tiny.hitRect, {0, 0, size.width, size.height}));
    EXPECT_TRUE(tiny.hitRect.contains(centre(tiny.rect)));
    EXPECT_EQ(layout.item({tiny.hitRect.x + 1, tiny.hitRect.y + 1})->id, DisplayID("tiny"));
}

// Where a grown hit rect overlaps a neighbour's drawn rect, the drawn display wins. A point on big
// that lies inside tiny's hit area returns big; a point covered only by tiny's hit area returns
// tiny.
TEST(DeskMapGeometry, AGrownHitAreaNeverTakesAClickFromTheDisplayDrawnThere) {
    const auto layout =
        DeskMapGeometry::fit({at("big", {0, 0, 1920, 1080}), at("tiny", {1920, 0, 20, 20})}, {400, 300}, 10, 4, 24);
    const auto big = *layout.rect("big");
    const auto& tiny = layout.items[1];
    SCOPED_TRACE(::testing::Message() << layout);
    ASSERT_LT(tiny.hitRect.minX(), big.maxX());  // the hit area does reach over the big display
    const Point onBig{big.maxX() - 0.25, big.minY() + 1};
    ASSERT_TRUE(tiny.hitRect.contains(onBig));
    EXPECT_EQ(layout.item(onBig)->id, DisplayID("big"));
    EXPECT_EQ(layout.item({tiny.hitRect.maxX() - 0.5, tiny.hitRect.maxY() - 0.5})->id, DisplayID("tiny"));
}

// Frames with zero width or height are dropped before scaling, so the scale comes from a alone.
// With no usable tile, or a map of zero width, fit returns the empty layout, which hit-tests to
// nothing.
TEST(DeskMapGeometry, LeavesOutZeroSizedDisplaysAndGivesEmptyForNothingUsable) {
    const auto layout = DeskMapGeometry::fit(
        {at("flat", {500, 0, 0, 1080}), at("a", {0, 0, 1920, 1080}), at("thin", {0, 1080, 1920, 0})}, {400, 300}, 10,
        4, 24);
    ASSERT_EQ(layout.items.size(), 1u);
    EXPECT_EQ(layout.items[0].id, DisplayID("a"));
    EXPECT_DOUBLE_EQ(layout.scale, 380.0 / 1920);

    EXPECT_EQ(DeskMapGeometry::fit({}, {400, 300}, 10, 4, 24), DeskMapLayout::empty());
    EXPECT_EQ(DeskMapGeometry::fit({at("flat", {0, 0, 0, 0})}, {400, 300}, 10, 4, 24), DeskMapLayout::empty());
    EXPECT_EQ(DeskMapGeometry::fit({at("a", {0, 0, 1920, 1080})}, {0, 300}, 10, 4, 24), DeskMapLayout::empty());
    EXPECT_EQ(DeskMapLayout::empty().item({0, 0}), std::nullopt);
}

TEST(DeskMapGeometry, PreferredHeightFitsTheWidthWithinTheRange) {
    const std::vector<DisplayTile> desk{at("a", {0, 0, 1920, 1080}), at("b", {1920, 0, 1920, 1080})};
    // Two 1920×1080 displays form a 3840×1080 desk. At width 400 with padding 10 the map needs
    // 1080 × 380/3840 + 20 = 126.875. The first range keeps that value, the second raises it to
    // 150 and the third lowers it to 100.
    const struct {
        DeskMapRange range;
        double expected;
    } cases[] = {
        {{100, 300}, 1080 * 380.0 / 3840 + 20},
        {{150, 300}, 150},
        {{50, 100}, 100},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(DeskMapGeometry::preferredHeight(desk, 400, 10, c.range), c.expected) << c.range;
    }
    // With no displays the height is the range's minimum.
    EXPECT_EQ(DeskMapGeometry::preferredHeight({}, 400, 10, {120, 300}), 120);
}

}  // namespace
}  // namespace zoriva
