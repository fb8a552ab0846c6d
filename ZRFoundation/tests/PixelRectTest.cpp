/*
 * Checks PixelRect's integer geometry: intersection must match in both argument orders and give
 * none when no pixel is shared, contains must treat the right and bottom edges as outside, and
 * subtract must leave pieces that avoid the hole, stay inside the original and total the expected
 * area.
 */
#include <gtest/gtest.h>

#include <optional>

#include "zoriva/foundation/PixelRect.hpp"

namespace zoriva {
namespace {

// Edges are half open: touching rectangles share no pixel, and the right
// and bottom edges hold none.
TEST(PixelRect, IntersectionAndContainsUseHalfOpenEdges) {
    // A 1920 by 1080 rectangle at the origin covers columns 0...1919 and rows 0...1079, the range
    // every case below is measured against.
    const PixelRect screen{0, 0, 1920, 1080};
    // In "one pixel" the other rectangle starts on the screen's last column and row, so the
    // overlap is the single pixel (1919, 1079).
    const struct {
        const char* what;
        PixelRect other;
        std::optional<PixelRect> shared;
    } cases[] = {
        {"a corner point", {1920, 1080, 1280, 720}, std::nullopt},
        {"an edge", {1920, 0, 1280, 720}, std::nullopt},
        {"one pixel", {1919, 1079, 1280, 720}, PixelRect{1919, 1079, 1, 1}},
        {"an empty rectangle inside", {10, 10, 0, 0}, std::nullopt},
        {"a negative size", {10, 10, -5, 5}, std::nullopt},
        {"all of it", {-10, -10, 4000, 4000}, screen},
    };
    for (const auto& c : cases) {
        // Each case runs in both orders, so the result must not depend on which rectangle
        // intersection is called on.
        EXPECT_EQ(screen.intersection(c.other), c.shared) << c.what;
        EXPECT_EQ(c.other.intersection(screen), c.shared) << c.what;
    }
    EXPECT_TRUE(screen.contains(0, 0));
    EXPECT_TRUE(screen.contains(1919, 1079));
    EXPECT_FALSE(screen.contains(1920, 0));
    EXPECT_FALSE(screen.contains(0, 1080));
    EXPECT_FALSE(screen.contains(-1, 5));
    // A zero width holds no pixel, not even its own origin.
    EXPECT_FALSE((PixelRect{5, 5, 0, 3}).contains(5, 5));
}

TEST(PixelRectSubtract, LeavesTheDisjointRestAroundAHole) {
    struct Case {
        PixelRect piece;
        PixelRect hole;
        std::int64_t remaining;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {2, 2, 3, 3}, 100 - 9},   // hole inside: four pieces
        {{0, 0, 10, 10}, {5, -5, 20, 20}, 50},     // covers the right half
        {{0, 0, 10, 10}, {10, 0, 5, 5}, 100},      // touching edge: nothing taken
        {{0, 0, 10, 10}, {-1, -1, 12, 12}, 0},     // all of it
        {{0, 0, 10, 10}, {0, 0, 0, 0}, 100},       // empty hole
    };
    for (const Case& c : cases) {
        // "Hole inside" leaves 100 − 9 = 91 pixels; a hole spanning x 5...24 takes columns 5...9
        // and leaves 5 × 10 = 50.
        const auto rest = subtract({c.piece}, c.hole);
        EXPECT_EQ(area(rest), c.remaining) << c.piece << " - " << c.hole;
        for (const PixelRect& piece : rest) {
            // A false intersection means the piece shares no pixel with the hole.
            EXPECT_FALSE(piece.intersection(c.hole)) << piece << " still overlaps " << c.hole;
            EXPECT_EQ(piece.intersection(c.piece), piece) << piece << " outside " << c.piece;
        }
    }
}

}  // namespace
}  // namespace zoriva
