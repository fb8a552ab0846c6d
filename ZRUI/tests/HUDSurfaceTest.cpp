/*
 * Tests the small pieces behind the HUD's display keys: the look picked from a tile's status,
 * spotlight and air state; the help and hold button words; the tally window, badge and bar
 * geometry along a display's top edge; and the key menu's items along with the intent a chosen
 * item becomes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "Tiles.hpp"
#include "zoriva/ui/DisplayKeyMenu.hpp"
#include "zoriva/ui/EdgeTallyGeometry.hpp"
#include "zoriva/ui/HUDKeyLook.hpp"
#include "zoriva/ui/HUDWords.hpp"

namespace zoriva {
namespace {

using testing::blanked;
using testing::neverShare;
using testing::tile;
using testing::unshared;

TEST(HUDKeyLook, SetsTheSpotlitDisplayApartAndKeepsEveryOtherStatus) {
    // The cases show the order: never-share gives locked even when spotlit, blanking or panic
    // gives blank, then the spotlight, then the tile's role, and unshared gives off.
    const struct {
        const char* what;
        DisplayTile tile;
        bool isSpotlit;
        AirState air;
        HUDKeyLook expected;
    } cases[] = {
        {"spotlight on air", tile("a", 1), true, AirState::live, HUDKeyLook::spotlit},
        {"spotlight on the slate", tile("a", 1), true, AirState::slate, HUDKeyLook::spotlit},
        {"context on air", tile("b", 2, TileRole::context), false, AirState::live, HUDKeyLook::seen},
        {"a second large display in Split", tile("b", 2, TileRole::primary), false, AirState::hold,
         HUDKeyLook::seen},
        {"shared on the slate", tile("b", 2, TileRole::context), false, AirState::slate, HUDKeyLook::seen},
        {"held back in Solo", tile("b", 2, TileRole::held), false, AirState::live, HUDKeyLook::held},
        {"blanked spotlight", blanked(tile("a", 1)), true, AirState::live, HUDKeyLook::blank},
        {"spotlight in panic", tile("a", 1), true, AirState::panic, HUDKeyLook::blank},
        {"not shared", unshared("c", 3), false, AirState::live, HUDKeyLook::off},
        {"never shared though marked spotlit", neverShare(tile("d", 4)), true, AirState::live,
         HUDKeyLook::locked},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hudKeyLook(c.tile, c.isSpotlit, c.air), c.expected) << c.what;
    }
}

TEST(HUDWords, KeyHelpNamesTheDisplayWhatAClickDoesAndOnlyTheBoundShortcuts) {
    DisplayTile off = unshared("c", 3);
    off.name = "DELL U2720Q";
    // Help has one line for the name, one for what a click does and one for each bound shortcut.
    // The click line depends on the air state, and a nullopt shortcut drops its line, as the slate
    // case shows.
    EXPECT_EQ(HUDWords::keyHelp(off, false, AirState::live, "Ctrl+Alt+3", "Ctrl+Alt+Shift+3"),
              "DELL U2720Q\nDisplay 3 is off. Alt-click to add it while live\nSpotlight: Ctrl+Alt+3\n"
              "Share or remove: Ctrl+Alt+Shift+3");
    EXPECT_EQ(HUDWords::keyHelp(off, false, AirState::slate, std::nullopt, "Ctrl+Alt+Shift+3"),
              "DELL U2720Q\nDisplay 3 is off. Click to share it\nShare or remove: Ctrl+Alt+Shift+3");
    EXPECT_EQ(HUDWords::holdButtonTitle(AirState::hold), "Resume the live picture");
    EXPECT_EQ(HUDWords::holdButtonTitle(AirState::live), "Hold: freeze the picture viewers see");
}

TEST(EdgeTallyGeometry, TheWindowRunsAlongTheTopEdgeAndNeverHangsBelowASmallDisplay) {
    // The frame keeps the display's top-left corner, with negative sizes normalised first, and
    // divides the width by the ratio. Its height is 22 unless that would exceed the display's
    // height divided by the ratio, e.g. 30/2 = 15.
    const struct {
        Rect display;
        double ratio;
        Rect expected;
    } cases[] = {
        {{1920, 0, 2560, 1440}, 1, {1920, 0, 2560, 22}},
        {{-1280, 200, 1280, 1024}, 1, {-1280, 200, 1280, 22}},
        {{100, 50, -100, -50}, 1, {0, 0, 100, 22}},  // given from the far corner
        {{0, 0, 640, 10}, 1, {0, 0, 640, 10}},
        // At two device pixels per logical pixel the corner stays and the width halves;
        // the window keeps its logical height, so it is twice as many device pixels tall.
        {{1920, 0, 2560, 1440}, 2, {1920, 0, 1280, 22}},
        {{-1280, 200, 1280, 1024}, 2, {-1280, 200, 640, 22}},
        {{0, 0, 3840, 2160}, 1.5, {0, 0, 2560, 22}},
        {{0, 0, 640, 30}, 2, {0, 0, 320, 15}},  // 22 logical pixels would hang below 30 device pixels
        // A ratio that means nothing is taken as 1.
        {{0, 0, 640, 480}, 0, {0, 0, 640, 22}},
        {{0, 0, 640, 480}, -2, {0, 0, 640, 22}},
        {{0, 0, 640, 480}, std::nan(""), {0, 0, 640, 22}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EdgeTallyGeometry::windowFrame(c.display, c.ratio), c.expected) << c.display << " at " << c.ratio;
    }
}

// The badge sits 30 wide at x 24 when there is room. In a 40-wide window it moves to x 10 so it
// ends at the right edge (10 + 30 = 40). The bar spans the full width and is 5 high.
TEST(EdgeTallyGeometry, BadgeStaysInsideANarrowWindow) {
    EXPECT_EQ(EdgeTallyGeometry::badge({1920, 22}), (Rect{24, 0, 30, 22}));
    EXPECT_EQ(EdgeTallyGeometry::badge({40, 22}), (Rect{10, 0, 30, 22}));
    EXPECT_EQ(EdgeTallyGeometry::bar({1920, 22}), (Rect{0, 0, 1920, 5}));
}

// Frames are compared with negative sizes normalised, and an edge change under one point counts as
// no change. In the first case no edge moves more than 0.6.
TEST(EdgeTallyGeometry, OnlyAMoveOfAPointOrMoreCounts) {
    const Rect shown{0, 0, 1920, 22};
    const struct {
        Rect wanted;
        bool differs;
    } cases[] = {
        {{0.4, 0.6, 1920.2, 21.5}, false},
        {{1, 0, 1920, 22}, true},   // moved right
        {{0, 0, 1921, 22}, true},   // right edge only
        {{0, -1, 1920, 23}, true},  // top edge only
        {{1920, 22, -1920, -22}, false},  // the same area given from the far corner
        {{0, 0, 1920, std::numeric_limits<double>::quiet_NaN()}, true},  // NaN never reads as unchanged
    };
    for (const auto& c : cases) EXPECT_EQ(EdgeTallyGeometry::differs(shown, c.wanted), c.differs) << c.wanted;
}

// items lists what a key's menu offers for the tile as it is now. intent rebuilds the chosen item
// against the tile at the moment of choosing, and gives nullopt if the display has gone or no
// longer allows that item.
TEST(DisplayKeyMenu, AChosenItemIsDecidedAgainOnTheDisplayAsItIsNow) {
    using Item = DisplayKeyMenuItem;
    const DisplayTile shared = tile("a", 1);
    const struct {
        const char* what;
        DisplayTile tile;
        bool isSpotlit;
        std::vector<Item> expected;
    } menus[] = {
        {"shared", shared, false, {Item::spotlight, Item::removeFromShare, Item::blank, Item::neverShare}},
        {"the spotlight", shared, true, {Item::removeFromShare, Item::blank, Item::neverShare}},
        // Revealing takes the main window's hold, never a menu slip.
        {"blanked", blanked(shared), false, {Item::spotlight, Item::removeFromShare, Item::neverShare}},
        {"not shared", unshared("b", 2), false, {Item::addToShare, Item::neverShare}},
        {"never shared", neverShare(shared), false, {}},
    };
    for (const auto& m : menus) EXPECT_EQ(DisplayKeyMenu::items(m.tile, m.isSpotlit), m.expected) << m.what;

    const struct {
        const char* what;
        Item item;
        std::optional<DisplayTile> now;
        std::optional<UserIntent> expected;
    } cases[] = {
        {"still shared", Item::removeFromShare, shared, intent::SetShared{"a", false}},
        {"blank while shown", Item::blank, shared, intent::SetBlank{"a", true}},
        {"never share", Item::neverShare, shared, intent::SetNeverShare{"a", true}},
        {"unplugged while the menu was open", Item::spotlight, std::nullopt, std::nullopt},
        {"marked never-share while the menu was open", Item::removeFromShare, neverShare(shared), std::nullopt},
        {"removed by a hotkey while the menu was open", Item::spotlight, unshared("a", 1), std::nullopt},
        {"blanked by a hotkey while the menu was open", Item::blank, blanked(shared), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DisplayKeyMenu::intent(c.item, c.now, false), c.expected) << c.what;
}

}  // namespace
}  // namespace zoriva
