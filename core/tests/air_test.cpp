/*
 * Drives Core through its four airs. A table runs each air command from each state and checks the
 * resulting air, and that AirChanged is raised exactly when the air changes. Other tests check
 * that Panic empties the picture and the needs together, and that leaving Panic takes two steps. A
 * Hold fixture checks that the frozen picture survives edits underneath, hides what may no longer
 * be seen and resumes smoothly on release.
 */
#include <gtest/gtest.h>

#include "desk_fixture.hpp"
#include "zoriva/core/core.hpp"

namespace zoriva::core {
namespace {

using testing::three_wide;

// A core with the three-wide desk, brought to `air` by the usual road.
std::unique_ptr<Core> core_in(Air air) {
    auto core = std::make_unique<Core>();
    core->dispatch(command::SetTopology{three_wide()}, 0);
    switch (air) {
        case Air::Slate: break;
        case Air::Live: core->dispatch(command::GoLive{}, 0); break;
        case Air::Hold:
            core->dispatch(command::GoLive{}, 0);
            core->dispatch(command::SetHold{true}, 0);
            break;
        case Air::Panic: core->dispatch(command::Panic{}, 0); break;
    }
    // Setup events are drained so each test sees only what its own command raises.
    core->drain_events();
    return core;
}

TEST(AirStates, EveryAirCommandFromEveryState) {
    struct Case {
        const char* name;
        Command command;
        Air from_slate, from_live, from_hold, from_panic;
    };
    // Panic is sticky: only RestoreFromPanic leaves it, and only to Slate. SetHold does nothing
    // from Slate, and RestoreFromPanic leaves every other air alone.
    const Case cases[] = {
        {"GoLive", command::GoLive{}, Air::Live, Air::Live, Air::Live, Air::Panic},
        {"GoToSlate", command::GoToSlate{}, Air::Slate, Air::Slate, Air::Slate, Air::Panic},
        {"SetHold(true)", command::SetHold{true}, Air::Slate, Air::Hold, Air::Hold, Air::Panic},
        {"SetHold(false)", command::SetHold{false}, Air::Slate, Air::Live, Air::Live, Air::Panic},
        {"Panic", command::Panic{}, Air::Panic, Air::Panic, Air::Panic, Air::Panic},
        {"RestoreFromPanic", command::RestoreFromPanic{}, Air::Slate, Air::Live, Air::Hold, Air::Slate},
    };
    for (const Case& c : cases) {
        const Air expected[] = {c.from_slate, c.from_live, c.from_hold, c.from_panic};
        for (Air from : {Air::Slate, Air::Live, Air::Hold, Air::Panic}) {
            auto core = core_in(from);
            const auto events = core->dispatch(c.command, 1);
            // Indexes by the enum's integer value, so the test relies on Slate, Live, Hold and
            // Panic being 0 to 3 in that order.
            const Air to = expected[static_cast<int>(from)];
            EXPECT_EQ(core->snapshot().air, to) << c.name << " from " << from;
            const bool announced = std::find(events.begin(), events.end(), Event{event::AirChanged{to}}) != events.end();
            // AirChanged must appear exactly when the air changes, and not at all for a command
            // that changes nothing.
            EXPECT_EQ(announced, to != from) << c.name << " from " << from;
        }
    }
}

TEST(AirStates, PanicEmptiesThePictureAndTheNeedsAtOnce) {
    auto core = core_in(Air::Live);
    // These asserts show that Live had tiles and needs, so their absence below comes from Panic.
    ASSERT_FALSE(core->tick(1).tiles.empty());
    ASSERT_FALSE(core->capture_needs().empty());
    const auto events = core->dispatch(command::Panic{}, 2);
    EXPECT_TRUE(core->capture_needs().empty());
    const RenderPlan plan = core->tick(2);
    EXPECT_TRUE(plan.tiles.empty());
    EXPECT_EQ(plan.air, Air::Panic);
    EXPECT_FALSE(plan.animating);
    EXPECT_EQ(core->snapshot().air, Air::Panic);
    EXPECT_NE(std::find(events.begin(), events.end(), Event{event::SnapshotChanged{}}), events.end());
}

TEST(AirStates, RestoringFromPanicNeedsASecondStepToGoLive) {
    auto core = core_in(Air::Panic);
    core->dispatch(command::GoLive{}, 1);
    EXPECT_EQ(core->snapshot().air, Air::Panic);
    core->dispatch(command::RestoreFromPanic{}, 2);
    EXPECT_EQ(core->snapshot().air, Air::Slate);
    core->dispatch(command::GoLive{}, 3);
    EXPECT_EQ(core->snapshot().air, Air::Live);
}

class Hold : public ::testing::Test {
protected:
    std::unique_ptr<Core> core = core_in(Air::Live);
    std::vector<Tile> held;

    void SetUp() override {
        // The tick at 5 comes before the hold. held records the plan produced under the hold for
        // later comparison.
        core->tick(5);
        core->dispatch(command::SetHold{true}, 5);
        held = core->tick(5).tiles;
        ASSERT_EQ(held.size(), 4u);  // A's ghost, B, C, A
    }

    const Tile* tile_of(const std::vector<Tile>& tiles, const std::string& display, TileKind kind) {
        for (const Tile& t : tiles) {
            if (t.display == display && t.kind == kind) return &t;
        }
        return nullptr;
    }
    bool needs(const std::string& display) {
        const auto list = core->capture_needs();
        return std::any_of(list.begin(), list.end(), [&](const CaptureNeed& n) { return n.display == display; });
    }
};

TEST_F(Hold, FreezesWhatViewersSeeWhileThePresenterWorksUnderneath) {
    // Layout and spotlight change in the snapshot, but the plan stays the held tiles and does not
    // animate.
    core->dispatch(command::SetLayout{Layout::Split}, 6);
    core->dispatch(command::Spotlight{"C"}, 6);
    const RenderPlan plan = core->tick(7);
    EXPECT_EQ(plan.tiles, held);
    EXPECT_FALSE(plan.animating);
    EXPECT_EQ(core->snapshot().layout, Layout::Split);
    EXPECT_EQ(core->snapshot().spotlight, "C");
}

TEST_F(Hold, FiltersDisplaysThatMayNoLongerBeSeen) {
    // Never-share and unshared displays vanish from the frozen picture. Blanking swaps A's live
    // tile for a blank one, and none of the three displays is still captured.
    core->dispatch(command::SetNeverShare{"C", true}, 6);
    core->dispatch(command::SetShared{"B", false}, 6);
    core->dispatch(command::SetBlank{"A", true}, 6);
    const auto tiles = core->tick(7).tiles;
    EXPECT_EQ(tile_of(tiles, "C", TileKind::Live), nullptr);
    EXPECT_EQ(tile_of(tiles, "B", TileKind::Live), nullptr);
    EXPECT_NE(tile_of(tiles, "A", TileKind::Blank), nullptr);
    EXPECT_EQ(tile_of(tiles, "A", TileKind::Live), nullptr);
    EXPECT_FALSE(needs("A"));
    EXPECT_FALSE(needs("B"));
    EXPECT_FALSE(needs("C"));

    core->dispatch(command::SetBlank{"A", false}, 8);
    EXPECT_NE(tile_of(core->tick(8).tiles, "A", TileKind::Blank), nullptr) << "a veil stays for the hold";
}

TEST_F(Hold, AnUnpluggedDisplayTurnsIntoAPlaceholderAndItsGhostGoes) {
    Topology without_a = three_wide();
    without_a.displays.erase(without_a.displays.begin());
    // Dropping A from the desk turns its held live tile into a placeholder and removes its ghost,
    // leaving three tiles.
    core->dispatch(command::SetTopology{without_a}, 6);
    const auto tiles = core->tick(6).tiles;
    EXPECT_NE(tile_of(tiles, "A", TileKind::Placeholder), nullptr);
    EXPECT_EQ(tile_of(tiles, "A", TileKind::Ghost), nullptr);
    EXPECT_EQ(tiles.size(), 3u);
}

TEST_F(Hold, ReleaseResumesFromTheFrozenPoses) {
    core->dispatch(command::SetLayout{Layout::Split}, 6);
    // Release at 10 animates from the held poses toward Split. By 12 the animation has ended and A
    // is more than 100 narrower.
    core->dispatch(command::SetHold{false}, 10);
    const RenderPlan first = core->tick(10);
    EXPECT_TRUE(first.animating);
    const Tile* frozen_a = tile_of(held, "A", TileKind::Live);
    const Tile* resumed_a = tile_of(first.tiles, "A", TileKind::Live);
    ASSERT_NE(resumed_a, nullptr);
    EXPECT_NEAR(resumed_a->dst.x, frozen_a->dst.x, 1e-6) << "the tile starts where viewers last saw it";
    EXPECT_NEAR(resumed_a->dst.w, frozen_a->dst.w, 1e-6);
    const RenderPlan later = core->tick(12);
    EXPECT_FALSE(later.animating);
    EXPECT_LT(tile_of(later.tiles, "A", TileKind::Live)->dst.w, frozen_a->dst.w - 100) << "then it moves on to Split";
}

TEST_F(Hold, PanicDiscardsTheFrozenPicture) {
    // After Panic and a restore, going live shows a fresh, non-empty picture rather than the
    // discarded hold.
    core->dispatch(command::Panic{}, 6);
    core->dispatch(command::RestoreFromPanic{}, 7);
    core->dispatch(command::GoLive{}, 7);
    EXPECT_EQ(core->snapshot().air, Air::Live);
    EXPECT_FALSE(core->tick(7).tiles.empty());
}

}  // namespace
}  // namespace zoriva::core
