/*
 * Tests the words given for accessibility. StageAnnouncement::message compares two snapshots and
 * joins whatever changed into one message, or gives nothing. DisplayAccessibility::resolve gives a
 * tile's label, value and description. Both tests start from a three-tile desk fixture with
 * display 1 spotlit.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Tiles.hpp"
#include "zoriva/ui/DisplayAccessibility.hpp"
#include "zoriva/ui/StageAnnouncement.hpp"

namespace zoriva {
namespace {

using testing::blanked;
using testing::neverShare;
using testing::tile;
using testing::unshared;
using testing::withRatio;

// Tiles in order: a (display 1), the shared context tile b (display 2) and the unshared c (display
// 3). The cases below index tiles by this order.
StageSnapshot desk() {
    StageSnapshot snapshot;
    snapshot.tiles = {tile("a", 1), tile("b", 2, TileRole::context), unshared("c", 3)};
    snapshot.spotlight = DisplayID("a");
    return snapshot;
}

TEST(StageAnnouncement, NamesWhatChangedInOneMessage) {
    const StageSnapshot before = desk();
    // Copies the fixture, applies one edit and announces the difference, so each case names only
    // its own change.
    auto changed = [&](auto edit) {
        StageSnapshot after = before;
        edit(after);
        return StageAnnouncement::message(before, after);
    };
    // An unchanged snapshot, a lost spotlight and a ratio change all announce nothing. Several
    // changes at once join with ". " in air, spotlight, share order.
    const struct {
        std::optional<std::string> message;
        std::optional<std::string> expected;
    } cases[] = {
        {StageAnnouncement::message(before, before), std::nullopt},
        {changed([](StageSnapshot& s) { s.air = AirState::live; }), "Live"},
        {changed([](StageSnapshot& s) { s.air = AirState::hold; }), "Hold"},
        {changed([](StageSnapshot& s) { s.air = AirState::panic; }), "Panic. Everything is blanked"},
        {changed([](StageSnapshot& s) { s.spotlight = DisplayID("b"); }), "Display 2 spotlit"},
        {changed([](StageSnapshot& s) { s.spotlight.reset(); }), std::nullopt},
        {changed([](StageSnapshot& s) { s.tiles[2].isShared = true; }), "Display 3 shared"},
        {changed([](StageSnapshot& s) { s.tiles[1].isShared = false; }), "Display 2 removed from the share"},
        {changed([](StageSnapshot& s) { s.tiles[1].isBlanked = true; }), "Display 2 blanked"},
        {changed([](StageSnapshot& s) { s.tiles[1].pxPerPt = 0.5; }), std::nullopt},
        {changed([](StageSnapshot& s) {
             s.air = AirState::live;
             s.spotlight = DisplayID("c");
             s.tiles[2].isShared = true;
         }),
         "Live. Display 3 spotlit. Display 3 shared"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.message, c.expected);

    // Going from live with display 1 blanked back to the untouched fixture announces the return to
    // the slate and the reveal in one message.
    StageSnapshot live = before;
    live.air = AirState::live;
    live.tiles[0] = blanked(live.tiles[0]);
    StageSnapshot slate = before;
    EXPECT_EQ(StageAnnouncement::message(live, slate), "Back to the slate. Display 1 revealed");
}

TEST(DisplayAccessibility, LabelValueAndDescription) {
    StageSnapshot snapshot = desk();
    snapshot.air = AirState::live;
    snapshot.tiles[0] = withRatio(snapshot.tiles[0], 0.82, ReadabilityLevel::readable);
    snapshot.tiles.push_back(neverShare(unshared("d", 4)));
    // Index 3 is a never-share tile appended to the fixture. Display 1 is given a readable 0.82
    // ratio, which its value reports after the live state.
    const struct {
        std::size_t index;
        DisplayAccessibility expected;
    } cases[] = {
        {0,
         {"Display 1, Display a", "live, readable, 0.82 pixels per point",
          "Display 1 is the spotlight. Alt-click to remove it"}},
        {1, {"Display 2, Display b", "seen as context", "Spotlight display 2. Alt-click to remove it"}},
        {2, {"Display 3, Display c", "off", "Display 3 is off. Alt-click to add it while live"}},
        {3, {"Display 4, Display d", "never shared", "Display 4 is never shared"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayAccessibility::resolve(snapshot.tiles[c.index], snapshot), c.expected);
    }
}

}  // namespace
}  // namespace zoriva
