// Long seeded random runs of every command, valid and not, checking after
// every call the promises the core must never break.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <iostream>
#include <random>
#include <set>

#include "zoriva/core/core.hpp"
#include "zoriva/core/stage.hpp"

namespace zoriva::core {
namespace {

// Deterministic presenter input: one mt19937 seeded per run drives every choice, so a failing seed
// replays the same commands and times with the same standard library.
class RandomPresenter {
public:
    explicit RandomPresenter(std::uint32_t seed) : random(seed) {}

    // Returns NaN, infinity or a time 3 s behind `now` one call in 40 each, and none of these
    // moves `now`: with now at 10 a backwards pick returns 7, and the next ordinary call continues
    // from 10 by up to 0.4 s.
    double time() {
        const int pick = below(40);
        if (pick == 0) return std::numeric_limits<double>::quiet_NaN();
        if (pick == 1) return std::numeric_limits<double>::infinity();
        if (pick == 2) return now - 3;  // backwards
        now += uniform(0, 0.4);
        return now;
    }

    // Each of the 27 command kinds is equally likely; arguments come from the helpers below, so
    // ids repeat often and numbers are now and then non-finite.
    Command command() {
        switch (below(27)) {
            case 0: return command::SetTopology{topology()};
            // Width and height each run from 0 to 19999, so zero-sized canvases are among the
            // inputs.
            case 1: return command::SetCanvas{static_cast<std::uint32_t>(below(20000)), static_cast<std::uint32_t>(below(20000))};
            case 2: return command::SetLayout{static_cast<Layout>(below(5))};
            case 3: return command::Spotlight{id()};
            case 4: return command::SpotlightNumber{static_cast<std::uint32_t>(below(8))};
            case 5: return command::SpotlightPrevious{};
            case 6: return command::LockSpotlight{below(2) == 0};
            case 7: return command::AdjustSpotlightSize{static_cast<std::int32_t>(below(7)) - 3};
            case 8: return command::SetShared{id(), below(3) != 0};
            case 9: return command::ToggleSharedNumber{static_cast<std::uint32_t>(below(8))};
            case 10: return command::SetLens{Lens{static_cast<Lens::Mode>(below(4)), number(-2, 12)}};
            case 11: return command::StepLensZoom{};
            case 12: return command::SetFollow{static_cast<Follow>(below(4))};
            case 13: return command::SetDeskLift{below(2) == 0};
            case 14: return command::SetBlank{id(), below(2) == 0};
            case 15: return command::SetNeverShare{id(), below(3) != 0};
            // Panic comes from this case alone, one pick in four, so about once in 108 commands.
            case 16: return below(4) == 0 ? Command{command::Panic{}} : Command{command::GoLive{}};
            case 17: return command::RestoreFromPanic{};
            case 18: return command::GoLive{};
            case 19: return command::GoToSlate{};
            case 20: return command::SetHold{below(2) == 0};
            case 21: return command::Activity{id(), static_cast<ActivityKind>(below(3))};
            case 22: return command::Cursor{id(), number(-500, 8000), number(-500, 2500)};
            case 23: return command::MouseButton{below(2) == 0};
            // The window's display and its rectangle are each left empty one time in five.
            case 24: return command::FrontWindow{below(5) == 0 ? std::nullopt : std::optional(id()),
                                                 below(5) == 0 ? std::nullopt : std::optional(rect())};
            case 25: return command::SaveScene{static_cast<std::uint32_t>(below(11))};
            default: return command::RecallScene{static_cast<std::uint32_t>(below(11))};
        }
    }

private:
    std::mt19937 random;
    // Latest ordinary time handed out; it only grows, by less than 0.4 s per ordinary call.
    double now = 0;

    // Uniform over 0 to n - 1 inclusive; n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); }

    // Mostly ordinary numbers, now and then one that is not.
    double number(double lo, double hi) {
        // Four picks in 30 give NaN, either infinity or negative zero; the rest are uniform in
        // [lo, hi).
        switch (below(30)) {
            case 0: return std::numeric_limits<double>::quiet_NaN();
            case 1: return std::numeric_limits<double>::infinity();
            case 2: return -std::numeric_limits<double>::infinity();
            case 3: return -0.0;
            default: return uniform(lo, hi);
        }
    }
    // Now and then an id that is not UTF-8 text.
    std::string id() {
        // Picks 0 to 5 give the ids A to F and pick 6 the non-text id; with only seven values,
        // commands keep landing on the same displays.
        const int pick = below(7);
        return pick == 6 ? std::string("\xFF") : std::string(1, static_cast<char>('A' + pick));
    }
    Rect rect() { return {number(-100, 7000), number(-100, 2000), number(-10, 3000), number(-10, 2000)}; }

    // Builds 0 to 5 displays whose ids may repeat; each of the two flags is set one time in four.
    Topology topology() {
        Topology t;
        const int count = below(6);
        for (int i = 0; i < count; ++i) {
            t.displays.push_back(Display{id(), "Display", rect(), number(0, 3), below(4) == 0, below(4) == 0});
        }
        return t;
    }
};

bool finite(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

// Keeps the highest revision and generation seen between checks, so one instance must follow one
// Core through its calls in order.
class Invariants {
public:
    // Rebuilds from the current snapshot the displays that may not be captured (never-share, blank
    // or not shared), then checks every capture need and, when a plan is given, every tile.
    void check(Core& core, const RenderPlan* plan) {
        const Snapshot snapshot = core.snapshot();
        const auto needs = core.capture_needs();
        std::set<std::string> never_share, uncapturable;
        for (const DisplayState& d : snapshot.displays) {
            if (d.never_share) never_share.insert(d.id);
            if (d.never_share || d.blank || !d.shared) uncapturable.insert(d.id);
        }
        for (const CaptureNeed& need : needs) {
            ASSERT_FALSE(uncapturable.contains(need.display)) << need;
            ASSERT_EQ(need.pixel_width % 2, 0u) << need;
            ASSERT_EQ(need.pixel_height % 2, 0u) << need;
            ASSERT_GE(need.pixel_width, 2u);
            ASSERT_GE(need.pixel_height, 2u);
        }
        if (snapshot.air == Air::Panic) {
            ASSERT_TRUE(needs.empty());
        }
        ASSERT_GE(snapshot.revision, revision);
        revision = snapshot.revision;
        // Dispatch yields no plan, so a check after a dispatch stops after the snapshot side.
        if (plan == nullptr) return;

        ASSERT_GE(plan->generation, generation);
        generation = plan->generation;
        if (plan->air == Air::Panic) {
            ASSERT_TRUE(plan->tiles.empty());
        }
        // Tiles are checked against never-share marks only, and must have finite geometry and
        // alpha and lie inside the canvas.
        for (const Tile& tile : plan->tiles) {
            ASSERT_FALSE(never_share.contains(tile.display)) << tile;
            ASSERT_TRUE(finite(tile.dst) && finite(tile.src)) << tile;
            ASSERT_TRUE(std::isfinite(tile.opacity) && std::isfinite(tile.frame_alpha)) << tile;
            ASSERT_GE(tile.dst.x, 0) << tile;
            ASSERT_GE(tile.dst.y, 0) << tile;
            // The 1e-6 slack lets a tile end on the canvas edge despite rounding in its sums.
            ASSERT_LE(tile.dst.x + tile.dst.w, plan->canvas_width + 1e-6) << tile;
            ASSERT_LE(tile.dst.y + tile.dst.h, plan->canvas_height + 1e-6) << tile;
        }
    }

private:
    std::uint64_t revision = 0;
    std::uint64_t generation = 0;
};

// What is saved loads back at the next start with every mark and colour.
void expect_loads_back(const Stage& stage) {
    // A fresh Stage must accept the saved text and save it again byte for byte, with the same
    // marks and colours in memory.
    const std::string saved = stage.save_state();
    Stage next_start;
    ASSERT_TRUE(next_start.load_state(saved)) << saved.substr(0, 200);
    ASSERT_EQ(next_start.save_state(), saved);
    ASSERT_EQ(next_start.memory().never_share, stage.memory().never_share);
    ASSERT_EQ(next_start.memory().colors, stage.memory().colors);
}

// 40 seeds of 1500 steps, each a dispatch and a tick sent to both the Core and a bare Stage with
// identical arguments: 120000 Core calls in all.
TEST(CoreProperties, RandomPresentersNeverBreakThePromises) {
    constexpr int seeds = 40;
    constexpr int steps = 1500;
    long calls = 0;
    for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
        Core core;
        Stage twin;  // the same calls without the facade, to watch its clock
        RandomPresenter presenter(seed);
        Invariants invariants;
        // Starts below every finite time, so the first tick always passes the clock check.
        double clock = -std::numeric_limits<double>::infinity();
        for (int step = 0; step < steps; ++step) {
            const Command command = presenter.command();
            const double dispatched_at = presenter.time();
            core.dispatch(command, dispatched_at);
            twin.dispatch(command, dispatched_at);
            ++calls;
            ASSERT_NO_FATAL_FAILURE(invariants.check(core, nullptr)) << "seed " << seed << " step " << step;
            const double ticked_at = presenter.time();
            const RenderPlan plan = core.tick(ticked_at);
            twin.tick(ticked_at);
            ++calls;
            // Whatever time was sent, NaN, infinity or 3 s back included, the clock after a tick
            // must be set, finite and not earlier than before.
            ASSERT_TRUE(twin.time() && *twin.time() >= clock && std::isfinite(*twin.time()));
            clock = *twin.time();
            // The Core must report exactly the snapshot a plain Stage reaches from the same calls.
            ASSERT_EQ(twin.snapshot(), core.snapshot());
            ASSERT_NO_FATAL_FAILURE(invariants.check(core, &plan)) << "seed " << seed << " step " << step;
            if (step % 7 == 0) {
                // Drained only every seventh step, the queue still never holds more than 256
                // events.
                ASSERT_LE(core.drain_events().size(), 256u);
            }
            if (step % 50 == 0) {
                // Every 50th step, step 0 included, the twin's saved state must load back.
                ASSERT_NO_FATAL_FAILURE(expect_loads_back(twin)) << "seed " << seed << " step " << step;
            }
        }
    }
    // Records the count in the test result and prints it as well.
    RecordProperty("calls", std::to_string(calls));
    std::cout << "[ property ] " << calls << " core calls checked\n";
}

}  // namespace
}  // namespace zoriva::core
