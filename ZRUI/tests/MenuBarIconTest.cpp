/*
 * Tests the menu bar icon's state, its accessibility label and its drawn rectangles.
 * MenuBarIcon::state checks permission first, giving NeedsAttention unless permission is granted,
 * and then maps the air state, counting shared displays for live and hold. Geometry::layout must
 * nest every part inside the icon at several sizes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Tiles.hpp"
#include "zoriva/ui/MenuBarIcon.hpp"

namespace zoriva {
namespace {

using testing::neverShare;
using testing::tile;
using testing::unshared;

StageSnapshot onAir(AirState air, std::vector<DisplayTile> tiles) {
    StageSnapshot snapshot;
    snapshot.air = air;
    snapshot.tiles = std::move(tiles);
    return snapshot;
}

TEST(MenuBarIcon, StateAndLabelFollowThePermissionThenTheAir) {
    // Displays 1 to 3 count as shared whatever their role, held included, so hold reports 3; the
    // unshared d is not counted.
    const std::vector<DisplayTile> three{tile("a", 1), tile("b", 2, TileRole::context),
                                         tile("c", 3, TileRole::held), unshared("d", 4)};
    // A never-share display is never counted, even if a stale snapshot claims it shared.
    const std::vector<DisplayTile> one{tile("a", 1), neverShare(tile("b", 2))};
    // Idle and Panic carry no count, and an empty live desk still reads "0 displays" in the
    // plural.
    const struct {
        StageSnapshot snapshot;
        PermissionState permission;
        MenuBarIcon::State state;
        std::string label;
    } cases[] = {
        {onAir(AirState::slate, three), PermissionState::granted, MenuBarIcon::Idle{}, "Zoriva, ready"},
        {onAir(AirState::live, one), PermissionState::granted, MenuBarIcon::Live{1}, "Zoriva, live with 1 display"},
        {onAir(AirState::live, {}), PermissionState::granted, MenuBarIcon::Live{0}, "Zoriva, live with 0 displays"},
        {onAir(AirState::hold, three), PermissionState::granted, MenuBarIcon::Hold{3},
         "Zoriva, on hold with 3 displays"},
        {onAir(AirState::panic, three), PermissionState::granted, MenuBarIcon::Panic{},
         "Zoriva, panic, everything blanked"},
        {onAir(AirState::live, three), PermissionState::denied, MenuBarIcon::NeedsAttention{}, "Zoriva, needs setup"},
        {onAir(AirState::panic, three), PermissionState::unknown, MenuBarIcon::NeedsAttention{},
         "Zoriva, needs setup"},
    };
    for (const auto& c : cases) {
        const auto state = MenuBarIcon::state(c.snapshot, c.permission);
        EXPECT_EQ(state, c.state) << c.snapshot.air << " " << c.permission;
        EXPECT_EQ(MenuBarIcon::accessibilityLabel(state), c.label);
    }
}

// Requires a positive size, so an empty rect cannot pass as contained.
bool showsInside(const Rect& inner, const Rect& outer) {
    return inner.width > 0 && inner.height > 0 && inner.minX() >= outer.minX() && inner.minY() >= outer.minY() &&
           inner.maxX() <= outer.maxX() && inner.maxY() <= outer.maxY();
}

// Two rects are apart when intersection returns no value.
bool apart(const Rect& a, const Rect& b) { return !a.intersection(b).has_value(); }

TEST(MenuBarIcon, GeometryNestsEveryPartOnWholePoints) {
    // Includes a non-square 32×18 size alongside the square ones.
    for (const Size size : {Size{18, 18}, Size{22, 22}, Size{36, 36}, Size{32, 18}}) {
        const auto layout = MenuBarIcon::Geometry::layout(size);
        const Rect icon{0, 0, size.width, size.height};
        SCOPED_TRACE(::testing::Message() << size << ": " << layout);
        EXPECT_TRUE(showsInside(layout.picture, icon));
        EXPECT_TRUE(showsInside(layout.litPane, layout.picture));
        EXPECT_TRUE(showsInside(layout.upperRailPane, layout.picture));
        EXPECT_TRUE(showsInside(layout.lowerRailPane, layout.picture));
        EXPECT_TRUE(apart(layout.litPane, layout.upperRailPane));
        EXPECT_TRUE(apart(layout.upperRailPane, layout.lowerRailPane));
        for (const Rect& bar : layout.pauseBars) EXPECT_TRUE(showsInside(bar, layout.litPane));
        EXPECT_TRUE(apart(layout.pauseBars[0], layout.pauseBars[1]));
        EXPECT_TRUE(showsInside(layout.attentionBar, icon));
        EXPECT_TRUE(apart(layout.attentionBar, layout.picture));
        // These parts' left and bottom edges must fall on whole points.
        for (const Rect& r : {layout.picture, layout.litPane, layout.attentionBar}) {
            EXPECT_EQ(r.x, std::round(r.x));
            EXPECT_EQ(r.maxY(), std::round(r.maxY()));
        }
    }
    // A zero-width icon lays out to the default layout.
    EXPECT_EQ(MenuBarIcon::Geometry::layout({0, 18}), MenuBarIcon::Geometry::Layout{});
}

}  // namespace
}  // namespace zoriva
