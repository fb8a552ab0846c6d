/*
 * Checks the functions that turn a display tile, an air state or a stage suggestion into the
 * words, shapes, tones and intents the interface shows. Each test builds a table of cases and runs
 * one resolver over every row. ReadabilityPresentation bands a pixels-per-point ratio, and
 * SuggestionPresentation fills display numbers in from a snapshot. AirAction picks the primary and
 * escape buttons for an air state, and DisplayKeyAction maps a click or alt-click to an intent and
 * a hint. Failure messages stream the tile, gesture or air state so the failing row can be found.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "Tiles.hpp"
#include "zoriva/ui/AirAction.hpp"
#include "zoriva/ui/DisplayKeyAction.hpp"
#include "zoriva/ui/ReadabilityPresentation.hpp"
#include "zoriva/ui/SuggestionPresentation.hpp"
#include "zoriva/ui/ZRTone.hpp"

namespace zoriva {
namespace {

using testing::blanked;
using testing::neverShare;
using testing::tile;
using testing::unshared;
using testing::withRatio;
using Shape = ReadabilityShape;
using Tone = ReadabilityTone;

// Each row gives a tile, a ratio and, optionally, a level from the core, and expects a text, a
// spoken phrase, a shape and a tone. The text is the ratio to two decimals followed by the level
// words, and the spoken form puts the words first. Going by the unbanded rows, 1.00 gives crisp,
// 0.75 gives readable and 0.749 gives headlines only. 0.4999 prints 0.50 yet falls to shapes only,
// so the lower band edge is also tested on the unrounded value. A context-role tile shows
// "context" with a ring and a neutral tone, whatever its level.
TEST(ReadabilityPresentation, WordsShapesAndTonesByLevel) {
    const struct {
        DisplayTile tile;
        std::string text;
        std::string spoken;
        Shape shape;
        Tone tone;
    } cases[] = {
        {withRatio(tile("a", 1), 1.2, ReadabilityLevel::crisp), "1.20 crisp", "crisp, 1.20 pixels per point",
         Shape::circle, Tone::good},
        {withRatio(tile("a", 1), 0.82, ReadabilityLevel::readable), "0.82 readable",
         "readable, 0.82 pixels per point", Shape::circle, Tone::good},
        {withRatio(tile("a", 1), 0.6, ReadabilityLevel::headlinesOnly), "0.60 headlines only",
         "headlines only, 0.60 pixels per point", Shape::diamond, Tone::warn},
        {withRatio(tile("a", 1), 0.3, ReadabilityLevel::shapeOnly), "0.30 shapes only",
         "shapes only, 0.30 pixels per point", Shape::square, Tone::warn},
        // The level is decided on the unrounded value: 0.749 prints 0.75 yet is below the floor.
        {withRatio(tile("a", 1), 0.749), "0.75 headlines only", "headlines only, 0.75 pixels per point",
         Shape::diamond, Tone::warn},
        {withRatio(tile("a", 1), 0.75), "0.75 readable", "readable, 0.75 pixels per point", Shape::circle,
         Tone::good},
        {withRatio(tile("a", 1), 1.0), "1.00 crisp", "crisp, 1.00 pixels per point", Shape::circle, Tone::good},
        {withRatio(tile("a", 1), 0.4999), "0.50 shapes only", "shapes only, 0.50 pixels per point",
         Shape::square, Tone::warn},
        // A level given by the core wins over the banding.
        {withRatio(tile("a", 1), 0.9, ReadabilityLevel::headlinesOnly), "0.90 headlines only",
         "headlines only, 0.90 pixels per point", Shape::diamond, Tone::warn},
        {withRatio(tile("a", 1, TileRole::context), 0.3, ReadabilityLevel::shapeOnly), "0.30 context",
         "context, 0.30 pixels per point", Shape::ring, Tone::neutral},
    };
    // Every row is resolved in live air, so only the tile decides the outcome.
    for (const auto& c : cases) {
        const auto presentation = ReadabilityPresentation::resolve(c.tile, AirState::live);
        // ASSERT ends the whole test on an empty result, so the lines below never dereference an
        // empty optional.
        ASSERT_TRUE(presentation.has_value()) << c.tile;
        EXPECT_EQ(presentation->text, c.text);
        EXPECT_EQ(presentation->spoken, c.spoken);
        EXPECT_EQ(presentation->shape, c.shape) << c.text;
        EXPECT_EQ(presentation->tone, c.tone) << c.text;
    }
}

// Each row expects no badge: an unshared tile, a never-share tile, a blanked tile, a held tile,
// panic air, or a tile that has no ratio at all.
TEST(ReadabilityPresentation, NothingForDisplaysViewersDoNotRead) {
    const struct {
        DisplayTile tile;
        AirState air;
    } cases[] = {
        {withRatio(unshared("a", 1), 1), AirState::live},
        {withRatio(neverShare(tile("a", 1)), 1), AirState::live},
        {withRatio(blanked(tile("a", 1)), 1), AirState::live},
        {withRatio(tile("a", 1, TileRole::held), 1), AirState::live},
        {withRatio(tile("a", 1), 1), AirState::panic},
        {tile("a", 1), AirState::live},  // no ratio
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadabilityPresentation::resolve(c.tile, c.air), std::nullopt) << c.tile << " " << c.air;
    }
    // The slate shows the badge for rehearsal.
    EXPECT_TRUE(ReadabilityPresentation::resolve(withRatio(tile("a", 1), 1), AirState::slate));
}

// Good and warn map to status colours, while neutral, used by context tiles, takes the muted stage
// ink.
TEST(ReadabilityPresentation, ToneColoursComeFromThePalette) {
    EXPECT_EQ(toneColor(Tone::good), ZRPalette::statusGood);
    EXPECT_EQ(toneColor(Tone::warn), ZRPalette::statusWarn);
    EXPECT_EQ(toneColor(Tone::neutral), ZRPalette::stageInkMuted);
}

// Display 1 is the primary and displays 2 and 3 are context, with the spotlight on "b". Messages
// name displays by number, which is looked up from the ids in the snapshot's tiles.
TEST(SuggestionPresentation, MessagesActionsAndIntents) {
    StageSnapshot snapshot;
    snapshot.tiles = {tile("a", 1), tile("b", 2, TileRole::context), tile("c", 3, TileRole::context)};
    snapshot.spotlight = DisplayID("b");
    // The two copies differ from the base only in the spotlight: one clears it, the other points
    // at an id no tile carries. Both make EnableLens fall back to "The spotlight" rather than a
    // number.
    StageSnapshot noSpotlight = snapshot;
    noSpotlight.spotlight.reset();
    StageSnapshot spotlightGone = snapshot;
    spotlightGone.spotlight = DisplayID("unplugged");

    // The UseSpotlight row names "Desk" while the snapshot's layout is left at its default.
    // SplitBounce turns each id into a number on its own, so one unknown id gives "1 and ?".
    const struct {
        StageSuggestion suggestion;
        StageSnapshot snapshot;
        SuggestionPresentation expected;
    } cases[] = {
        {suggestion::EnableLens{}, snapshot,
         {"Display 2 is below the reading floor.", "Turn on Lens", intent::SetLens{lens::Auto{}}}},
        {suggestion::EnableLens{}, noSpotlight,
         {"The spotlight is below the reading floor.", "Turn on Lens", intent::SetLens{lens::Auto{}}}},
        {suggestion::EnableLens{}, spotlightGone,
         {"The spotlight is below the reading floor.", "Turn on Lens", intent::SetLens{lens::Auto{}}}},
        {suggestion::UseSpotlight{}, snapshot,
         {"Nothing is readable in Desk.", "Use Spotlight", intent::SetLayout{LayoutKind::spotlight}}},
        {suggestion::SplitBounce{"a", "c"}, snapshot,
         {"Bouncing between 1 and 3.", "Use Split", intent::SetLayout{LayoutKind::split}}},
        // A display that has just disappeared keeps its place as a question mark.
        {suggestion::SplitBounce{"a", "unplugged"}, snapshot,
         {"Bouncing between 1 and ?.", "Use Split", intent::SetLayout{LayoutKind::split}}},
        {suggestion::SplitBounce{"gone", "unplugged"}, snapshot,
         {"Bouncing between ? and ?.", "Use Split", intent::SetLayout{LayoutKind::split}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SuggestionPresentation::resolve(c.suggestion, c.snapshot), c.expected) << c.suggestion;
    }
}

// Each air state gets a primary action with a label, an intent and two flags, plus an escape that
// exists only in hold and panic and always goes to slate. The help text adds " Hold for half a
// second" exactly in the rows whose first flag is set (slate and panic); otherwise it is the label
// alone.
TEST(AirAction, PrimaryAndEscapePerAirState) {
    const struct {
        AirState air;
        AirAction primary;
        std::optional<AirAction> escape;
        std::string help;
    } cases[] = {
        {AirState::slate, {"Go live", intent::GoLive{}, true, true}, std::nullopt,
         "Go live. Hold for half a second"},
        {AirState::live, {"Back to slate", intent::GoToSlate{}, false, false}, std::nullopt, "Back to slate"},
        {AirState::hold, {"Resume", intent::SetHold{false}, false, false},
         AirAction{"Slate", intent::GoToSlate{}, false, false}, "Resume"},
        {AirState::panic, {"Hold to restore", intent::RestoreFromPanic{}, true, false},
         AirAction{"Slate", intent::GoToSlate{}, false, false}, "Hold to restore. Hold for half a second"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AirAction::primary(c.air), c.primary) << c.air;
        EXPECT_EQ(AirAction::escape(c.air), c.escape) << c.air;
        EXPECT_EQ(AirAction::primary(c.air).help(), c.help);
    }
}

// Aliases so the gesture column of the table below reads as the user's action.
constexpr auto click = DisplayKeyGesture::primary;
constexpr auto altClick = DisplayKeyGesture::secondary;

// On an unshared display, a plain click adds it only on the slate and does nothing in live, hold
// or panic. Alt-click adds it in both slate and live. On a shared display, a click spotlights it
// and alt-click removes it. Never-share tiles give no intent for either gesture, even when the
// tile is also shared.
TEST(DisplayKeyAction, APlainClickNeverAddsADisplayToAPictureViewersSee) {
    const DisplayTile off = unshared("b", 2);
    const DisplayTile shared = tile("a", 1);
    // Both unshared and never-share, so these rows show that the lock outranks the "off" handling.
    const DisplayTile locked = neverShare(unshared("c", 3));
    const struct {
        DisplayTile tile;
        DisplayKeyGesture gesture;
        AirState air;
        std::optional<UserIntent> expected;
    } cases[] = {
        {off, click, AirState::slate, intent::SetShared{"b", true}},
        {off, click, AirState::live, std::nullopt},
        {off, click, AirState::hold, std::nullopt},
        {off, click, AirState::panic, std::nullopt},
        {off, altClick, AirState::live, intent::SetShared{"b", true}},
        {off, altClick, AirState::slate, intent::SetShared{"b", true}},
        {shared, click, AirState::live, intent::Spotlight{"a"}},
        {shared, click, AirState::slate, intent::Spotlight{"a"}},
        {shared, altClick, AirState::live, intent::SetShared{"a", false}},
        {locked, click, AirState::slate, std::nullopt},
        {locked, altClick, AirState::slate, std::nullopt},
        {locked, altClick, AirState::live, std::nullopt},
        {neverShare(shared), click, AirState::live, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayKeyAction::intent(c.tile, c.gesture, c.air), c.expected)
            << c.tile << " " << c.gesture << " " << c.air;
    }
}

// The hint depends on the tile, the spotlight flag and the air. An unshared display invites a
// click on the slate but an alt-click "while live" in hold. A spotlit shared display offers
// alt-click removal. A context display that is not spotlit offers to become the spotlight. A
// never-share tile gets the same message even though it is flagged as spotlit.
TEST(DisplayKeyAction, HintsMatchWhatTheKeyDoes) {
    const struct {
        DisplayTile tile;
        bool isSpotlit;
        AirState air;
        std::string expected;
    } cases[] = {
        {neverShare(tile("a", 1)), true, AirState::live, "Display 1 is never shared"},
        {tile("a", 2), true, AirState::live, "Display 2 is the spotlight. Alt-click to remove it"},
        {unshared("a", 3), false, AirState::slate, "Display 3 is off. Click to share it"},
        {unshared("a", 3), false, AirState::hold, "Display 3 is off. Alt-click to add it while live"},
        {tile("a", 4, TileRole::context), false, AirState::live, "Spotlight display 4. Alt-click to remove it"},
    };
    for (const auto& c : cases) EXPECT_EQ(DisplayKeyAction::hint(c.tile, c.isSpotlit, c.air), c.expected);
}

}  // namespace
}  // namespace zoriva
