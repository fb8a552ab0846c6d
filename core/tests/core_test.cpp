/*
 * Checks the Core facade and the Stage beneath it on fixed cases: a fresh core's defaults, how the
 * clock treats bad or backward times, when revision and generation move, how the event queue
 * merges and caps, that all_or_nothing rolls a throwing call back, and that concurrent callers see
 * whole states. Stage tests call lower-level methods such as raise directly; Core tests go through
 * dispatch, tick and snapshot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <thread>

#include "desk_fixture.hpp"
#include "zoriva/core/all_or_nothing.hpp"
#include "zoriva/core/core.hpp"
#include "zoriva/core/stage.hpp"

namespace zoriva::core {
namespace {

using testing::three_wide;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Counts the events holding alternative T.
template <typename T>
int count(const std::vector<Event>& events) {
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                           [](const Event& e) { return std::holds_alternative<T>(e); }));
}

TEST(Core, FreshCoreIsOnTheSlateWithAnEmptyPlan) {
    Core core;
    // A fresh core has a 1920 by 1080 canvas on the slate; its first plan is generation 1, and an
    // identical second plan keeps it.
    const RenderPlan first = core.tick(0);
    EXPECT_EQ(first.canvas_width, 1920u);
    EXPECT_EQ(first.canvas_height, 1080u);
    EXPECT_TRUE(first.tiles.empty());
    EXPECT_EQ(first.air, Air::Slate);
    EXPECT_FALSE(first.animating);
    EXPECT_EQ(first.generation, 1u);
    EXPECT_EQ(core.tick(0).generation, 1u);

    const Snapshot snapshot = core.snapshot();
    EXPECT_EQ(snapshot.layout, Layout::Spotlight);
    EXPECT_EQ(snapshot.follow, Follow::Actions);
    EXPECT_EQ(snapshot.lens, Lens{});
    EXPECT_TRUE(snapshot.desk_lift);
    EXPECT_EQ(snapshot.revision, 0u);
    EXPECT_TRUE(core.capture_needs().empty());
}

TEST(Core, TimeNeverRunsBackwardsAndNeverTakesNonFiniteValues) {
    struct Case {
        std::vector<double> calls;
        double clock;
    };
    // After a non-finite first tick the clock reads 0, yet a finite first tick is taken even when
    // negative; later an earlier or non-finite time leaves the clock, so 5 then 3 stays at 5.
    const Case cases[] = {
        {{nan}, 0.0},
        {{inf}, 0.0},
        {{-inf}, 0.0},
        {{5.0, 3.0}, 5.0},
        {{5.0, nan}, 5.0},
        {{5.0, inf}, 5.0},
        {{-2.0}, -2.0},
        {{1.0, 7.5}, 7.5},
    };
    for (const Case& c : cases) {
        Stage stage;
        for (double now : c.calls) stage.tick(now);
        EXPECT_EQ(stage.time(), c.clock) << "after " << c.calls.size() << " ticks ending " << c.calls.back();
    }
}

TEST(Core, SnapshotChangedOnlyWhenTheSnapshotChanges) {
    Core core;
    // The first SetCanvas raises one SnapshotChanged and sets revision to 1; the identical repeat
    // raises none and leaves it.
    const auto first = core.dispatch(command::SetCanvas{1280, 720}, 0);
    EXPECT_EQ(count<event::SnapshotChanged>(first), 1);
    EXPECT_EQ(core.snapshot().revision, 1u);
    const auto again = core.dispatch(command::SetCanvas{1280, 720}, 0);
    EXPECT_EQ(count<event::SnapshotChanged>(again), 0);
    EXPECT_EQ(core.snapshot().revision, 1u);
}

TEST(Core, PendingSnapshotChangedIsNotAddedTwice) {
    Stage stage;
    // A SnapshotChanged still queued absorbs the second one, but each AirChanged is kept, so four
    // of five events remain in raise order.
    stage.raise(event::SnapshotChanged{});
    stage.raise(event::CaptureNeedsChanged{});
    stage.raise(event::SnapshotChanged{});
    stage.raise(event::AirChanged{Air::Live});
    stage.raise(event::AirChanged{Air::Live});
    const auto events = stage.drain_events();
    EXPECT_EQ(events, (std::vector<Event>{event::SnapshotChanged{}, event::CaptureNeedsChanged{},
                                          event::AirChanged{Air::Live}, event::AirChanged{Air::Live}}));
    EXPECT_TRUE(stage.drain_events().empty());
}

TEST(Core, EventCapDropsTheOldestFirst) {
    Stage stage;
    // 300 raised against a cap of 256: the oldest 44, ids 0 to 43, are dropped, leaving 44 to 299.
    for (int i = 0; i < 300; ++i) {
        stage.raise(event::SpotlightMoved{std::to_string(i), true});
    }
    const auto events = stage.drain_events();
    ASSERT_EQ(events.size(), 256u);
    EXPECT_EQ(std::get<event::SpotlightMoved>(events.front()).display, "44");
    EXPECT_EQ(std::get<event::SpotlightMoved>(events.back()).display, "299");
}

TEST(Core, GenerationCountsDifferentPlansNotTicks) {
    Core core;
    core.dispatch(command::SetTopology{three_wide()}, 0);
    const std::uint64_t first = core.tick(0).generation;
    EXPECT_EQ(core.tick(0).generation, first);
    core.dispatch(command::GoLive{}, 0);
    EXPECT_EQ(core.tick(0).generation, first + 1);
    // GoLive changes the plan and bumps generation by one; the mouse button leaves the plan and
    // its generation alone.
    core.dispatch(command::MouseButton{true}, 0);
    EXPECT_EQ(core.tick(0).generation, first + 1);
}

TEST(Core, AFailedCallLeavesNoTraceAndAnswersNeutrally) {
    Stage stage;
    stage.dispatch(command::SetTopology{three_wide()}, 1);
    const Snapshot before = stage.snapshot();
    const std::string saved = stage.save_state();

    // The body dispatches twice and then throws; all_or_nothing must undo both, return the
    // fallback's neutral plan and leave clock and queue untouched.
    const RenderPlan plan = all_or_nothing(
        stage,
        [&]() -> RenderPlan {
            stage.dispatch(command::SetCanvas{640, 480}, 2);
            stage.dispatch(command::SetNeverShare{"A", true}, 3);
            throw std::runtime_error("fault part-way");
        },
        [&] { return stage.neutral_plan(); });

    EXPECT_TRUE(plan.tiles.empty());
    EXPECT_EQ(plan.generation, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(plan.canvas_width, 1920u);
    EXPECT_FALSE(plan.animating);
    EXPECT_EQ(stage.snapshot(), before);
    EXPECT_EQ(stage.save_state(), saved);
    EXPECT_EQ(stage.time(), 1.0);
    EXPECT_TRUE(stage.drain_events().empty());
}

TEST(Core, CallsFromManyThreadsSeeWholeStates) {
    Core core;
    core.dispatch(command::SetTopology{three_wide()}, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Four threads run 200 rounds each on one core; every snapshot must show all three
        // displays, and times repeat across threads so ticks arrive out of order.
        threads.emplace_back([&core, t] {
            for (int i = 0; i < 200; ++i) {
                core.dispatch(command::SetShared{"B", (i + t) % 2 == 0}, i);
                core.tick(i);
                const Snapshot s = core.snapshot();
                EXPECT_EQ(s.displays.size(), 3u);
                core.drain_events();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(core.snapshot().displays.size(), 3u);
}

}  // namespace
}  // namespace zoriva::core
