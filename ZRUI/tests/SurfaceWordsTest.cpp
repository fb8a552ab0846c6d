/*
 * Checks the words and intents that the user-facing surfaces show: the desk map context menu,
 * display rows with their share and blank buttons, the main window's preview title, and the
 * permission and onboarding step text. Each function is called directly with a tile, an air state
 * or a step, and its result is compared with literal words.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Tiles.hpp"
#include "zoriva/ui/DeskMapMenu.hpp"
#include "zoriva/ui/DisplayRowPresentation.hpp"
#include "zoriva/ui/MainWindowWords.hpp"
#include "zoriva/ui/OnboardingWords.hpp"
#include "zoriva/ui/PermissionWords.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using testing::blanked;
using testing::indistinct;
using testing::neverShare;
using testing::tile;
using testing::unshared;

// A shared context display offers spotlight, remove and never-share. A spotlit display loses the
// spotlight item. An unshared display is offered only never-share.
TEST(DeskMapMenu, OffersWhatFitsTheDisplay) {
    const DisplayTile two = tile("b", 2, TileRole::context);
    EXPECT_THAT(DeskMapMenu::items(two, false),
                ElementsAre(DeskMapMenuItem{"Spotlight Display 2", intent::Spotlight{DisplayID("b")}},
                            DeskMapMenuItem{"Remove From the Share", intent::SetShared{DisplayID("b"), false}},
                            DeskMapMenuItem{"Never Share This Display", intent::SetNeverShare{DisplayID("b"), true}}));
    EXPECT_THAT(DeskMapMenu::items(tile("a", 1), true),
                ElementsAre(DeskMapMenuItem{"Remove From the Share", intent::SetShared{DisplayID("a"), false}},
                            DeskMapMenuItem{"Never Share This Display", intent::SetNeverShare{DisplayID("a"), true}}))
        << "the spotlight is not offered to itself";
    EXPECT_THAT(DeskMapMenu::items(unshared("c", 3), false),
                ElementsAre(DeskMapMenuItem{"Never Share This Display", intent::SetNeverShare{DisplayID("c"), true}}))
        << "the menu never adds a display to the share";
}

TEST(DeskMapMenu, ANeverShareDisplayOffersOnlyToAllowSharing) {
    // Whatever other flags the tile carries, nothing but unlocking is offered.
    for (DisplayTile locked : {neverShare(tile("d", 4)), neverShare(unshared("d", 4)), neverShare(blanked(tile("d", 4)))}) {
        // Each locked variant gets the same single item, which clears the never-share flag.
        EXPECT_THAT(DeskMapMenu::items(locked, false),
                    ElementsAre(DeskMapMenuItem{"Allow Sharing Display 4", intent::SetNeverShare{DisplayID("d"), false}}));
    }
    EXPECT_EQ(DeskMapMenu::addWhileLiveHelp(3), "Alt-click to add display 3");
}

// Each button carries a label, help, a spoken label, an intent and two flags. The share button's
// second flag is set in exactly the shared rows, and the blank button's first flag only on Reveal,
// whose help says to hold. In panic the status reads BLANK because it follows displayStatus, but
// the button still offers Blank because the tile itself is not blanked. Off and locked rows have
// no blank button.
TEST(DisplayRowPresentation, ButtonsFollowTheDisplaysState) {
    const DisplayID a("a");
    const struct {
        DisplayTile tile;
        AirState air;
        std::string status;
        DisplayRowButton share;
        std::optional<DisplayRowButton> blank;
    } cases[] = {
        {tile("a", 1), AirState::live, "LIVE",
         {"Shared", "Shared. Click to remove", "Stop sharing display 1", intent::SetShared{a, false}, false, true},
         DisplayRowButton{"Blank", "Blank this display", "Blank display 1", intent::SetBlank{a, true}, false, false}},
        {blanked(tile("a", 1)), AirState::live, "BLANK",
         {"Shared", "Shared. Click to remove", "Stop sharing display 1", intent::SetShared{a, false}, false, true},
         DisplayRowButton{"Reveal", "Blanked. Hold to reveal", "Reveal display 1", intent::SetBlank{a, false}, true,
                          true}},
        {unshared("a", 1), AirState::slate, "OFF",
         {"Add", "Not shared. Click to add", "Share display 1", intent::SetShared{a, true}, false, false},
         std::nullopt},
        {neverShare(tile("a", 1)), AirState::live, "LOCKED",
         {"Allow", "Never shared. Click to allow sharing", "Allow sharing display 1", intent::SetNeverShare{a, false},
          false, false},
         std::nullopt},
        {indistinct(tile("a", 1)), AirState::live, "LOCKED",
         {"Allow", "Can't tell this display from a private one. Click if it is another display",
          "Allow sharing display 1", intent::SetNeverShare{a, false}, false, false},
         std::nullopt},
        {tile("a", 1), AirState::panic, "BLANK",
         {"Shared", "Shared. Click to remove", "Stop sharing display 1", intent::SetShared{a, false}, false, true},
         DisplayRowButton{"Blank", "Blank this display", "Blank display 1", intent::SetBlank{a, true}, false, false}},
    };
    for (const auto& c : cases) {
        const auto row = DisplayRowPresentation::resolve(c.tile, c.air);
        // Every row uses tile "a" numbered 1, so the number and name are the same in each case.
        EXPECT_EQ(row.number, "1");
        EXPECT_EQ(row.name, "Display a");
        EXPECT_EQ(row.status, c.status) << c.tile;
        EXPECT_EQ(row.share, c.share) << c.tile;
        EXPECT_EQ(row.blank, c.blank) << c.tile;
    }
}

// The row's badge equals ReadabilityPresentation::resolve for the same tile and air, so it
// disappears in panic.
TEST(DisplayRowPresentation, TheBadgeIsTheReadabilityPresentation) {
    const DisplayTile spotlit = testing::withRatio(tile("a", 1), 0.62);
    EXPECT_EQ(DisplayRowPresentation::resolve(spotlit, AirState::live).readability,
              ReadabilityPresentation::resolve(spotlit, AirState::live));
    EXPECT_FALSE(DisplayRowPresentation::resolve(spotlit, AirState::panic).readability);
}

TEST(SurfaceWords, DependOnTheState) {
    EXPECT_EQ(MainWindowWords::previewTitle(AirState::slate), "What the call receives");
    for (const AirState air : {AirState::live, AirState::hold, AirState::panic}) {
        EXPECT_EQ(MainWindowWords::previewTitle(air), "The call receives");
    }
    // Denied and unknown permission share the same step wording.
    EXPECT_EQ(PermissionWords::stepStatus(PermissionState::granted), "Allowed. You are set.");
    EXPECT_EQ(PermissionWords::stepStatus(PermissionState::denied), "Off. Screen capture needs an X11 session.");
    EXPECT_EQ(PermissionWords::stepStatus(PermissionState::unknown), "Off. Screen capture needs an X11 session.");
    // The permission step's heading is the same constant that PermissionWords exposes.
    EXPECT_EQ(OnboardingWords::heading(OnboardingStep::permission), PermissionWords::stepTitle);
    EXPECT_EQ(OnboardingWords::heading(OnboardingStep::selfTest), "Self test");
}

}  // namespace
}  // namespace zoriva
