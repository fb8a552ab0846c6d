/*
 * Drives a Core through topology changes, commands and ticks and checks the RenderPlan tiles,
 * capture needs and snapshot suggestions it produces. find_tile and find_need search by display id
 * and return null when nothing matches, which the tests use to assert that a tile or need is
 * absent. Times passed to dispatch and tick are seconds on one clock, so the expected values trace
 * a timeline: the landing pulse, how long a full label shows, the delay before a click moves the
 * spotlight, and placeholder expiry.
 */
#include <gtest/gtest.h>

#include "desk_fixture.hpp"
#include "zoriva/core/core.hpp"

namespace zoriva::core {
namespace {

using testing::desk;
using testing::display;
using testing::three_wide;

// Returns the first tile matching both display and kind, since one display can have several tiles,
// such as a live tile and a ghost.
const Tile* find_tile(const RenderPlan& plan, const std::string& display, TileKind kind) {
    for (const Tile& t : plan.tiles) {
        if (t.display == display && t.kind == kind) return &t;
    }
    return nullptr;
}

const CaptureNeed* find_need(const std::vector<CaptureNeed>& needs, const std::string& display) {
    for (const CaptureNeed& n : needs) {
        if (n.display == display) return &n;
    }
    return nullptr;
}

TEST(Plan, OneSharedDisplayIsSoloWithoutRingOrLabel) {
    Core core;
    core.dispatch(command::SetTopology{desk({display("A", 0)})}, 0);
    const RenderPlan plan = core.tick(1);
    ASSERT_EQ(plan.tiles.size(), 1u);
    EXPECT_EQ(plan.tiles[0].label, LabelStyle::Hidden);
    EXPECT_EQ(plan.tiles[0].frame_alpha, 0);
    EXPECT_EQ(plan.tiles[0].role, TileRole::Spotlight);
}

TEST(Plan, LandingPulseRingAndFullLabelFollowTheirTimeline) {
    Core core;
    core.dispatch(command::SetTopology{desk({display("A", 0), display("B", 1920)})}, 0);
    // At rest the spotlit A's live tile has a 0.4 ring and a numeral label, while its ghost has a
    // numeral but no ring.
    const RenderPlan rest = core.tick(1);
    const Tile* spot = find_tile(rest, "A", TileKind::Live);
    EXPECT_EQ(spot->frame_alpha, 0.4);
    EXPECT_EQ(spot->label, LabelStyle::Numeral);
    EXPECT_EQ(find_tile(rest, "A", TileKind::Ghost)->label, LabelStyle::Numeral);
    EXPECT_EQ(find_tile(rest, "A", TileKind::Ghost)->frame_alpha, 0);

    const double m = 10;
    core.dispatch(command::Spotlight{"B"}, m);
    struct Case {
        double at;
        double frame_alpha;
        LabelStyle label;
    };
    // After the move at m the ring is still 0.4 at 0.44 s, jumps to 1.0 at 0.45 s, is 0.925 at
    // 1.05 s and back to 0.4 by 1.65 s; the full label holds until 2.95 s, 2.5 s after landing.
    const Case cases[] = {
        {m + 0.44, 0.4, LabelStyle::Numeral},
        {m + 0.45, 1.0, LabelStyle::Full},
        {m + 1.05, 0.925, LabelStyle::Full},
        {m + 1.65, 0.4, LabelStyle::Full},
        {m + 2.949, 0.4, LabelStyle::Full},
        {m + 2.95, 0.4, LabelStyle::Numeral},
    };
    for (const Case& c : cases) {
        const RenderPlan plan = core.tick(c.at);
        const Tile* tile = find_tile(plan, "B", TileKind::Live);
        ASSERT_NE(tile, nullptr);
        EXPECT_NEAR(tile->frame_alpha, c.frame_alpha, 1e-9) << "at m + " << c.at - m;
        EXPECT_EQ(tile->label, c.label) << "at m + " << c.at - m;
    }
}

TEST(Plan, TilesStayInsideTheCanvasWithSourcesOfTheSameShape) {
    Core core;
    // Mixed sizes, including a portrait display, in desk layout, sampled through the spotlight
    // move. Each tile must lie within the default 1920x1080 canvas, and A's live tile must keep
    // A's shape, so src.w and src.h are scaled by A's 3440x1440 frame before comparing with dst.
    core.dispatch(command::SetTopology{desk({display("A", 0, 0, 3440, 1440), display("B", 3440, 0, 1080, 1920),
                                             display("C", 0, 1440, 1280, 1024)})},
                  0);
    core.dispatch(command::SetLayout{Layout::Desk}, 0);
    core.dispatch(command::Spotlight{"B"}, 0.1);
    for (double t = 0.1; t < 1.5; t += 0.05) {
        for (const Tile& tile : core.tick(t).tiles) {
            EXPECT_GE(tile.dst.x, 0);
            EXPECT_GE(tile.dst.y, 0);
            EXPECT_LE(tile.dst.x + tile.dst.w, 1920 + 1e-9);
            EXPECT_LE(tile.dst.y + tile.dst.h, 1080 + 1e-9);
            const double src_aspect = tile.src.w * 3440 / (tile.src.h * 1440);
            if (tile.display == "A" && tile.kind == TileKind::Live) {
                EXPECT_NEAR(src_aspect, tile.dst.w / tile.dst.h, 1e-6) << tile;
            }
        }
    }
}

TEST(Plan, SmallContextTilesAreCapturedAt320PointsWideAndFiveFrames) {
    Core core;
    // With a 1280x720 canvas, context display B is captured at 320x180 and 5 frames per second
    // while the spotlit A gets 30, and each capture size must be even.
    core.dispatch(command::SetCanvas{1280, 720}, 0);
    core.dispatch(command::SetTopology{three_wide()}, 0);
    const auto needs = core.capture_needs();
    ASSERT_EQ(needs.size(), 3u);
    EXPECT_EQ(*find_need(needs, "B"), (CaptureNeed{"B", 320, 180, 5}));
    const CaptureNeed& spot = *find_need(needs, "A");
    EXPECT_EQ(spot.frames_per_second, 30u);
    for (const CaptureNeed& need : needs) {
        EXPECT_EQ(need.pixel_width % 2, 0u);
        EXPECT_EQ(need.pixel_height % 2, 0u);
    }
}

TEST(Plan, ReadabilityBandsAndTheLensSuggestion) {
    Core core;
    // A 4K display at scale 1 in the spotlight box reads at about 0.39 px per point.
    core.dispatch(command::SetTopology{desk({display("A", 0, 0, 3840, 2160), display("B", 3840)})}, 0);
    // With the lens off, a 4K display in the spotlight reads as shape only and the snapshot
    // suggests enabling the lens; auto mode activates it, clears the suggestion and lifts A to at
    // least 0.75 px per point.
    core.dispatch(command::SetLens{Lens{Lens::Mode::Off, 1}}, 0);
    Snapshot s = core.snapshot();
    EXPECT_EQ(s.displays[0].readability, Readability::ShapeOnly);
    EXPECT_EQ(s.suggestion, (Suggestion{Suggestion::Kind::EnableLens, {}, {}}));
    EXPECT_FALSE(s.lens_active);

    core.dispatch(command::SetLens{Lens{Lens::Mode::Auto, 1}}, 1);
    s = core.snapshot();
    EXPECT_TRUE(s.lens_active);
    EXPECT_EQ(s.suggestion, std::nullopt);
    EXPECT_GE(*s.displays[0].px_per_pt, 0.75);
}

TEST(Plan, DeskWithNothingReadableSuggestsSpotlight) {
    Core core;
    core.dispatch(command::SetTopology{three_wide()}, 0);
    // Without desk lift, desk layout on three_wide leaves nothing readable, so spotlight layout is
    // suggested and A's role is Primary rather than Spotlight.
    core.dispatch(command::SetDeskLift{false}, 0);
    core.dispatch(command::SetLayout{Layout::Desk}, 0);
    EXPECT_EQ(core.snapshot().suggestion, (Suggestion{Suggestion::Kind::UseSpotlight, {}, {}}));
    EXPECT_EQ(core.snapshot().displays[0].role, TileRole::Primary);
}

TEST(Plan, UnpluggedDisplayLeavesAPlaceholderForFiveSeconds) {
    Core core;
    core.dispatch(command::SetTopology{three_wide()}, 0);
    Topology without_b = three_wide();
    without_b.displays.erase(without_b.displays.begin() + 1);
    // B is unplugged at 1 s. Its placeholder is still there at 3 s, unlabelled, with the plan
    // animating; its capture need is gone at once, and by 8 s the placeholder is gone and ticks
    // stop animating.
    core.dispatch(command::SetTopology{without_b}, 1);
    const RenderPlan during = core.tick(3);
    const Tile* placeholder = find_tile(during, "B", TileKind::Placeholder);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->label, LabelStyle::Hidden);
    EXPECT_TRUE(during.animating) << "the expiry is scheduled";
    EXPECT_EQ(find_need(core.capture_needs(), "B"), nullptr);
    core.tick(6);
    const RenderPlan after = core.tick(8);
    EXPECT_EQ(find_tile(after, "B", TileKind::Placeholder), nullptr);
    EXPECT_FALSE(core.tick(9).animating);
}

TEST(Plan, TheRoadOfOneClick) {
    Core core;
    core.dispatch(command::SetTopology{three_wide()}, 0);
    core.dispatch(command::GoLive{}, 1);
    core.tick(1);
    core.drain_events();
    EXPECT_EQ(find_need(core.capture_needs(), "B")->frames_per_second, 5u);

    // A click on B moves nothing at once; the move happens between 2.24 and 2.26 s, after the
    // click at 2. Then capture rates swap (B 30, A 5), the ring peaks 0.45 s after the move, and
    // animation stops 2.5 s after landing.
    const auto clicked = core.dispatch(command::Activity{"B", ActivityKind::Click}, 2);
    EXPECT_EQ(std::count_if(clicked.begin(), clicked.end(),
                            [](const Event& e) { return std::holds_alternative<event::SpotlightMoved>(e); }),
              0);
    EXPECT_TRUE(core.tick(2.24).animating) << "the director's deadline keeps the clock running";
    EXPECT_EQ(core.snapshot().spotlight, "A");

    const RenderPlan moving = core.tick(2.26);
    const auto events = core.drain_events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), (Event{event::SpotlightMoved{"B", true}}));
    EXPECT_TRUE(moving.animating);
    EXPECT_EQ(core.snapshot().spotlight, "B");
    EXPECT_EQ(find_need(core.capture_needs(), "B")->frames_per_second, 30u);
    EXPECT_EQ(find_need(core.capture_needs(), "A")->frames_per_second, 5u);

    const RenderPlan landed = core.tick(2.25 + 0.45);
    const Tile* landing = find_tile(landed, "B", TileKind::Live);
    EXPECT_NEAR(landing->frame_alpha, 1.0, 1e-9);
    EXPECT_EQ(landing->role, TileRole::Spotlight);
    EXPECT_TRUE(core.tick(2.25 + 0.45 + 2.49).animating) << "the name still shows";
    EXPECT_FALSE(core.tick(2.25 + 0.45 + 2.5).animating) << "tiles settled and the pulse is over";
}

TEST(Plan, SpotlightBouncingBetweenTwoDisplaysSuggestsSplit) {
    Core core;
    core.dispatch(command::SetTopology{three_wide()}, 0);
    core.dispatch(command::GoLive{}, 0);
    std::optional<Suggestion> suggestion;
    // Clicks alternate between A and C every half second, each followed by a tick 0.3 s later,
    // until a suggestion appears or 40 s pass; it must be SplitBounce naming A and C, and choosing
    // split clears it.
    for (double t = 1; t < 40 && !suggestion; t += 0.5) {
        const std::string other = core.snapshot().spotlight == "C" ? "A" : "C";
        core.dispatch(command::Activity{other, ActivityKind::Click}, t);
        core.tick(t + 0.3);
        suggestion = core.snapshot().suggestion;
    }
    EXPECT_EQ(suggestion, (Suggestion{Suggestion::Kind::SplitBounce, "A", "C"}));
    core.dispatch(command::SetLayout{Layout::Split}, 41);
    EXPECT_EQ(core.snapshot().suggestion, std::nullopt);
}

}  // namespace
}  // namespace zoriva::core
