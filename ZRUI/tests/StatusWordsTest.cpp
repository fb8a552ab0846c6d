/*
 * Checks the mapping from an air state and a display tile to status words, lamps, tally mark
 * shapes and edge tally states, and the joining of tiles to the platform's display list.
 * displayStatus decides a tile's status, and tallyMarkShape is derived from that status alone.
 * edgeTallyState is worked out from the tile and the air separately, so the two can differ, as on
 * the slate for a blanked tile. EdgeTallyEntry::entries builds one tally window per visible
 * display.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tiles.hpp"
#include "zoriva/ui/AirPresentation.hpp"
#include "zoriva/ui/DisplayStatus.hpp"
#include "zoriva/ui/EdgeTallyEntry.hpp"
#include "zoriva/ui/EdgeTallyState.hpp"
#include "zoriva/ui/TallyMarkShape.hpp"

namespace zoriva {
namespace {

using ::testing::ElementsAre;
using testing::blanked;
using testing::neverShare;
using testing::tile;
using testing::unshared;
using Lamp = AirPresentation::Lamp;

// Listed in the order the expected table below is indexed.
constexpr AirState everyAir[] = {AirState::slate, AirState::live, AirState::hold, AirState::panic};

// The two flags are true in live and hold and false in slate and panic.
TEST(AirPresentation, WordsLampsAndTimerPerAirState) {
    const AirPresentation expected[] = {
        {"READY", "Ready. Viewers see the slate.", Lamp::standby, false, false},
        {"LIVE", "Live", Lamp::lit, true, true},
        {"HOLD", "Hold. Viewers see a frozen picture.", Lamp::frozen, true, true},
        {"PANIC", "Panic. Everything is blanked.", Lamp::blanked, false, false},
    };
    // The loop pairs the two arrays by index, so both must hold four entries in the same order.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(AirPresentation::resolve(everyAir[i]), expected[i]);
}

// The never-share flag outranks blanked, unshared and held. The tile is locked with a hidden tally
// in all four air states.
TEST(DisplayStatus, NeverShareIsLockedWhateverElseIsTrue) {
    const DisplayTile flagged[] = {
        neverShare(tile("a", 1)),
        neverShare(blanked(tile("a", 1, TileRole::context))),
        neverShare(unshared("a", 1)),
        neverShare(tile("a", 1, TileRole::held)),
    };
    for (const DisplayTile& t : flagged) {
        for (const AirState air : everyAir) {
            EXPECT_EQ(displayStatus(t, air), DisplayStatus::locked) << t << " " << air;
            EXPECT_EQ(edgeTallyState(t, air), EdgeTallyState::hidden) << t << " " << air;
        }
    }
}

// A primary tile in live or hold is live and solid, and a context tile in live is seen and
// segmented. On the slate a shared tile is ready and hollow. A held tile has its own hollow
// status. Blanked or panicked shared tiles are hatched. Tallies stay hidden on the slate even for
// a blanked tile, and an unshared tile stays off even in panic.
TEST(DisplayStatus, DecidedByShareBlankRoleAndAir) {
    const struct {
        DisplayTile tile;
        AirState air;
        DisplayStatus status;
        TallyMarkShape shape;
        EdgeTallyState tally;
    } cases[] = {
        {tile("a", 1), AirState::live, DisplayStatus::live, TallyMarkShape::solid, EdgeTallyState::live},
        {tile("a", 1, TileRole::primary), AirState::hold, DisplayStatus::live, TallyMarkShape::solid,
         EdgeTallyState::live},
        {tile("a", 1, TileRole::context), AirState::live, DisplayStatus::seen, TallyMarkShape::segmented,
         EdgeTallyState::seen},
        {tile("a", 1), AirState::slate, DisplayStatus::ready, TallyMarkShape::hollow, EdgeTallyState::hidden},
        {tile("a", 1, TileRole::context), AirState::slate, DisplayStatus::ready, TallyMarkShape::hollow,
         EdgeTallyState::hidden},
        // Held back in Solo: a status of its own and no tally.
        {tile("a", 1, TileRole::held), AirState::live, DisplayStatus::held, TallyMarkShape::hollow,
         EdgeTallyState::hidden},
        {blanked(tile("a", 1)), AirState::live, DisplayStatus::blank, TallyMarkShape::hatched,
         EdgeTallyState::blank},
        // Panic blanks every shared display, held ones included, but tallies only what viewers had.
        {tile("a", 1), AirState::panic, DisplayStatus::blank, TallyMarkShape::hatched, EdgeTallyState::blank},
        {tile("a", 1, TileRole::context), AirState::panic, DisplayStatus::blank, TallyMarkShape::hatched,
         EdgeTallyState::blank},
        {tile("a", 1, TileRole::held), AirState::panic, DisplayStatus::blank, TallyMarkShape::hatched,
         EdgeTallyState::blank},
        {blanked(tile("a", 1)), AirState::slate, DisplayStatus::blank, TallyMarkShape::hatched,
         EdgeTallyState::hidden},
        {unshared("a", 1), AirState::live, DisplayStatus::off, TallyMarkShape::hollow, EdgeTallyState::hidden},
        {unshared("a", 1), AirState::panic, DisplayStatus::off, TallyMarkShape::hollow, EdgeTallyState::hidden},
    };
    for (const auto& c : cases) {
        const DisplayStatus status = displayStatus(c.tile, c.air);
        EXPECT_EQ(status, c.status) << c.tile << " " << c.air;
        EXPECT_EQ(tallyMarkShape(status), c.shape) << c.tile << " " << c.air;
        EXPECT_EQ(edgeTallyState(c.tile, c.air), c.tally) << c.tile << " " << c.air;
    }
}

// A role of off outranks a tile whose isShared flag is set.
TEST(DisplayStatus, AClaimedShareWithRoleOffIsOff) {
    DisplayTile odd = tile("a", 1, TileRole::off);
    odd.isShared = true;
    EXPECT_EQ(displayStatus(odd, AirState::live), DisplayStatus::off);
    EXPECT_EQ(edgeTallyState(odd, AirState::live), EdgeTallyState::hidden);
}

// Only live and seen count as on air. The hidden edge tally has an empty word, while the other
// tally states reuse the status words.
TEST(DisplayStatus, WordsSpokenFormsAndOnAir) {
    const struct {
        DisplayStatus status;
        std::string word;
        std::string spoken;
        bool isOnAir;
    } cases[] = {
        {DisplayStatus::live, "LIVE", "live", true},
        {DisplayStatus::seen, "SEEN", "seen as context", true},
        {DisplayStatus::held, "HELD", "held back", false},
        {DisplayStatus::ready, "READY", "ready", false},
        {DisplayStatus::blank, "BLANK", "blanked", false},
        {DisplayStatus::off, "OFF", "off", false},
        {DisplayStatus::locked, "LOCKED", "never shared", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(word(c.status), c.word);
        EXPECT_EQ(spoken(c.status), c.spoken);
        EXPECT_EQ(isOnAir(c.status), c.isOnAir) << c.status;
    }
    EXPECT_THAT((std::vector<std::string>{std::string(word(EdgeTallyState::hidden)),
                                          std::string(word(EdgeTallyState::live)),
                                          std::string(word(EdgeTallyState::seen)),
                                          std::string(word(EdgeTallyState::blank))}),
                ElementsAre("", "LIVE", "SEEN", "BLANK"));
}

// Fills in only the id, the platform display number and the frame; everything else stays at its
// default.
DisplayDescriptor descriptor(const char* id, std::uint32_t cgDisplayID, Rect frame) {
    DisplayDescriptor display;
    display.id = id;
    display.cgDisplayID = cgDisplayID;
    display.frame = frame;
    return display;
}

// Entries follow the tile order and keep only tiles that have a matching descriptor, so "gone" is
// dropped and "other" is ignored. Each entry takes its platform number and frame from the
// descriptor. In panic the shared tile is blank, while the unshared one stays hidden. The fifth
// values, 0 and 1, match both the tiles' positions and the entry order here.
TEST(EdgeTallyEntry, OneEntryPerTileWhoseDisplayIsPresentWithThePlatformsFrame) {
    StageSnapshot snapshot;
    snapshot.air = AirState::panic;
    snapshot.tiles = {tile("a", 1), unshared("b", 2), tile("gone", 3, TileRole::context)};
    // The platform's frame wins over the snapshot's: it is where the window must go now.
    const std::vector<DisplayDescriptor> displays{descriptor("b", 7, {1920, 0, 2560, 1440}),
                                                  descriptor("a", 5, {0, 0, 1920, 1080}),
                                                  descriptor("other", 9, {-1920, 0, 1920, 1080})};
    EXPECT_THAT(EdgeTallyEntry::entries(snapshot, displays),
                ElementsAre(EdgeTallyEntry{"a", 5, {0, 0, 1920, 1080}, 1, 0, EdgeTallyState::blank},
                            EdgeTallyEntry{"b", 7, {1920, 0, 2560, 1440}, 2, 1, EdgeTallyState::hidden}));

    // On the slate the same tiles give only hidden tallies.
    snapshot.air = AirState::slate;
    for (const auto& entry : EdgeTallyEntry::entries(snapshot, displays)) {
        EXPECT_EQ(entry.state, EdgeTallyState::hidden) << entry;
    }
}

}  // namespace
}  // namespace zoriva
