/*
 * Checks how Core::dispatch validates and applies commands on a three-display desk. The cases
 * cover canvas limits, spotlight size steps, lens zoom clamping and stepping, and which displays
 * may take the spotlight and where it falls back. They also cover never-share and blank marks,
 * scenes kept per setup, and bad cursor or window reports. send keeps only the events of the last
 * dispatch, and moves() filters them to spotlight moves, so each check sees only the command just
 * before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "desk_fixture.hpp"
#include "zoriva/core/core.hpp"

namespace zoriva::core {
namespace {

using testing::desk;
using testing::display;
using testing::three_wide;

class Commands : public ::testing::Test {
protected:
    Core core;
    std::vector<Event> events;

    // Draining the topology events keeps them out of the first send.
    void SetUp() override {
        core.dispatch(command::SetTopology{three_wide()}, 0);
        core.drain_events();
    }
    void send(const Command& command, double now = 1) { events = core.dispatch(command, now); }
    std::vector<event::SpotlightMoved> moves() const {
        std::vector<event::SpotlightMoved> out;
        for (const Event& e : events) {
            if (const auto* moved = std::get_if<event::SpotlightMoved>(&e)) out.push_back(*moved);
        }
        return out;
    }
    Snapshot snap() const { return core.snapshot(); }
};

// A side below 64, above 16384 or zero leaves the 1920-wide canvas unchanged; both bounds
// themselves are accepted.
TEST_F(Commands, CanvasSidesOutsideTheirRangeAreIgnored) {
    const std::pair<std::uint32_t, std::uint32_t> ignored[] = {{63, 1080}, {16385, 1080}, {1920, 0}};
    for (const auto& [w, h] : ignored) {
        send(command::SetCanvas{w, h});
        EXPECT_EQ(snap().canvas_width, 1920u) << w << "x" << h;
    }
    for (const auto& [w, h] : {std::pair{64u, 64u}, std::pair{16384u, 16384u}}) {
        send(command::SetCanvas{w, h});
        EXPECT_EQ(snap().canvas_width, w);
        EXPECT_EQ(snap().canvas_height, h);
    }
}

// Reads the digit after "spotlight_step": in the saved state. Steps clamp to 0..3 without
// wrapping: -100 gives 0, +1 gives 1, the int32 maximum gives 3 and the minimum gives 0.
TEST_F(Commands, SpotlightSizeStepsSaturate) {
    const std::string saved_step = R"("spotlight_step":)";
    const std::pair<std::int32_t, char> cases[] = {{-100, '0'}, {1, '1'}, {2147483647, '3'}, {-2147483647 - 1, '0'}};
    for (const auto& [delta, step] : cases) {
        send(command::AdjustSpotlightSize{delta});
        const std::string state = core.save_state();
        EXPECT_EQ(state[state.find(saved_step) + saved_step.size()], step) << delta;
    }
}

TEST_F(Commands, LensZoomIsClampedAndStepped) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::optional<Lens> set;
        int steps;
        Lens expected;
    };
    const Case cases[] = {
        {Lens{Lens::Mode::Zoom, 0.2}, 0, {Lens::Mode::Zoom, 1}},
        {Lens{Lens::Mode::Zoom, 20}, 0, {Lens::Mode::Zoom, 8}},
        {Lens{Lens::Mode::Zoom, nan}, 0, {Lens::Mode::Auto, 1}},
        {std::nullopt, 1, {Lens::Mode::Zoom, 1.5}},
        {std::nullopt, 2, {Lens::Mode::Zoom, 2}},
        {std::nullopt, 3, {Lens::Mode::Zoom, 3}},
        {std::nullopt, 4, {Lens::Mode::Auto, 1}},
        {Lens{Lens::Mode::Zoom, 2.5}, 1, {Lens::Mode::Zoom, 3}},
        // A factor a rounding error below a step counts as that step.
        {Lens{Lens::Mode::Zoom, 1.4999999999}, 1, {Lens::Mode::Zoom, 2}},
        {Lens{Lens::Mode::Zoom, 1.49}, 1, {Lens::Mode::Zoom, 1.5}},
        {Lens{Lens::Mode::Off, 1}, 1, {Lens::Mode::Zoom, 1.5}},
    };
    for (const Case& c : cases) {
        Core fresh;
        if (c.set) fresh.dispatch(command::SetLens{*c.set}, 0);
        for (int i = 0; i < c.steps; ++i) fresh.dispatch(command::StepLensZoom{}, 0);
        EXPECT_EQ(fresh.snapshot().lens, c.expected) << (c.set ? c.set->factor : 0) << " + " << c.steps;
    }
}

// Unshared C is refused without an event, and spotlighting A again yields none. Numbers run from
// 1, so 0 and 4 are ignored, and SpotlightPrevious goes back to A.
TEST_F(Commands, SpotlightOnlyGoesToSharedDisplays) {
    send(command::SetShared{"C", false});
    send(command::Spotlight{"C"});
    EXPECT_EQ(snap().spotlight, "A");
    EXPECT_TRUE(moves().empty());
    send(command::Spotlight{"A"});
    EXPECT_TRUE(moves().empty()) << "already the spotlight";
    send(command::SpotlightNumber{2});
    EXPECT_EQ(moves(), (std::vector<event::SpotlightMoved>{{"B", false}}));
    for (std::uint32_t invalid : {0u, 4u}) {
        send(command::SpotlightNumber{invalid});
        EXPECT_EQ(snap().spotlight, "B");
    }
    send(command::SpotlightPrevious{});
    EXPECT_EQ(snap().spotlight, "A");
    EXPECT_EQ(moves(), (std::vector<event::SpotlightMoved>{{"A", false}})) << "announces where it went";
}

// After C then B, unsharing B returns the spotlight to C. Unsharing C gives A, and unsharing A
// gives B. With nothing shared the spotlight is empty, and sharing C again spotlights it.
TEST_F(Commands, WithdrawingTheSpotlightFallsBackInOrder) {
    send(command::Spotlight{"C"});
    send(command::Spotlight{"B"});  // previous: C
    send(command::SetShared{"B", false});
    EXPECT_EQ(snap().spotlight, "C") << "the previous spotlight first";
    send(command::SetShared{"C", false});
    EXPECT_EQ(snap().spotlight, "A") << "then the main display";
    send(command::SetShared{"B", true});
    send(command::SetShared{"A", false});
    EXPECT_EQ(snap().spotlight, "B") << "then the first shared display";
    send(command::SetShared{"B", false});
    EXPECT_EQ(snap().spotlight, std::nullopt);
    EXPECT_TRUE(moves().empty()) << "no event for no spotlight";
    send(command::SetShared{"C", true});
    EXPECT_EQ(moves(), (std::vector<event::SpotlightMoved>{{"C", false}}));
}

// Never-share unshares A and moves the spotlight to B. After that, neither SetShared nor
// ToggleSharedNumber can share A, clearing the mark leaves A unshared, and no capture need names
// A.
TEST_F(Commands, NeverShareUnsharesAndIsNotLiftedBySharing) {
    send(command::SetNeverShare{"A", true});
    EXPECT_EQ(snap().spotlight, "B");
    EXPECT_FALSE(snap().displays[0].shared);
    send(command::SetShared{"A", true});
    EXPECT_FALSE(snap().displays[0].shared);
    send(command::ToggleSharedNumber{1});
    EXPECT_FALSE(snap().displays[0].shared);
    send(command::SetNeverShare{"A", false});
    EXPECT_FALSE(snap().displays[0].shared) << "lifting the mark does not share";
    for (const CaptureNeed& need : core.capture_needs()) EXPECT_NE(need.display, "A");
}

// A blank B still appears as a Blank tile, but it drops out of capture needs until it is
// unblanked.
TEST_F(Commands, BlankDisplaysStayInThePictureButAreNeverCaptured) {
    send(command::SetBlank{"B", true});
    const auto tiles = core.tick(5).tiles;
    EXPECT_TRUE(std::any_of(tiles.begin(), tiles.end(), [](const Tile& t) {
        return t.display == "B" && t.kind == TileKind::Blank;
    }));
    for (const CaptureNeed& need : core.capture_needs()) EXPECT_NE(need.display, "B");
    send(command::SetBlank{"B", false});
    const auto needs = core.capture_needs();
    EXPECT_TRUE(std::any_of(needs.begin(), needs.end(), [](const CaptureNeed& n) { return n.display == "B"; }));
}

// Slot 2 holds Split with C unshared and B spotlit. On recall B is never-share, so it stays
// unshared and the spotlight ends on A. Under the later two-display topology, slot 2 has no scene,
// so the layout stays Inset.
TEST_F(Commands, ScenesBelongToTheirSetupAndSkipNeverShare) {
    send(command::SetLayout{Layout::Split});
    send(command::SetShared{"C", false});
    send(command::Spotlight{"B"});
    send(command::SaveScene{2});
    send(command::SaveScene{0});
    send(command::SaveScene{10});

    send(command::SetLayout{Layout::Desk});
    send(command::SetShared{"C", true});
    send(command::SetShared{"B", false});
    send(command::SetNeverShare{"B", true});
    send(command::RecallScene{2});
    EXPECT_EQ(snap().layout, Layout::Split);
    EXPECT_FALSE(snap().displays[1].shared) << "never-share is skipped";
    EXPECT_FALSE(snap().displays[2].shared);
    EXPECT_EQ(snap().spotlight, "A");

    send(command::SetTopology{desk({display("A", 0), display("B", 1920)})}, 10);
    send(command::SetLayout{Layout::Inset});
    send(command::RecallScene{2}, 10);
    EXPECT_EQ(snap().layout, Layout::Inset) << "another setup has no scene in slot 2";
}

// An infinite coordinate, an unknown display and a negative width are each dropped without
// changing the spotlight.
TEST_F(Commands, InvalidCursorAndFrontWindowAreForgotten) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    send(command::Cursor{"B", inf, 3});
    send(command::FrontWindow{"nowhere", Rect{0, 0, 10, 10}});
    send(command::FrontWindow{"B", Rect{0, 0, -1, 10}});
    EXPECT_EQ(snap().air, Air::Slate);  // nothing to crash on; the picture is unchanged
    EXPECT_EQ(snap().spotlight, "A");
}

}  // namespace
}  // namespace zoriva::core
