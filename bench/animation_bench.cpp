/*
 * Measures the tile animator over forty tiles. The baseline copies the target list. The pose
 * benchmark evaluates every actor at one moment mid-motion. The retarget benchmark swaps between
 * two layouts every frame.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "zoriva/core/animation.hpp"

namespace zoriva::core::animation {
namespace {

constexpr int tile_count = 40;

// Forty tiles in a grid, shifted by `offset` canvas pixels between layouts.
std::vector<Target> layout(double offset) {
    std::vector<Target> targets;
    for (int i = 0; i < tile_count; ++i) {
        Target target;
        // Tiles come in pairs for one display, even i the real tile and odd i its ghost; for
        // example i = 9 gives display-4, a ghost, number 5 and a desk frame starting at x = 7680.
        target.display = "display-" + std::to_string(i / 2);
        target.ghost = i % 2 == 1;
        target.name = "Display " + std::to_string(i / 2);
        target.number = static_cast<std::uint32_t>(i / 2 + 1);
        target.desk_frame = Rect{1920.0 * (i / 2), 0, 1920, 1080};
        // Eight tiles per row, 48 pixels apart, rows 40 pixels apart; offset moves each tile right
        // and enlarges it, so with offset 300 every tile is in a new place.
        target.dst = Rect{offset + 48.0 * (i % 8), 40.0 * (i / 8), 192 + offset, 108 + offset};
        target.src = Rect{0, 0, 1, 1};
        targets.push_back(std::move(target));
    }
    return targets;
}

// Baseline: copying the target list the arrangement hands over.
void BM_Animation_CopyTargets40(benchmark::State& state) {
    const std::vector<Target> targets = layout(0);
    for (auto _ : state) {
        std::vector<Target> copy = targets;
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Animation_CopyTargets40);

void BM_Animation_Pose40(benchmark::State& state) {
    Animator animator;
    // A Cut at time 0 sets the starting poses, so the Move at time 1 animates from them.
    animator.retarget(layout(0), Motion::Cut, 0);
    animator.retarget(layout(300), Motion::Move, 1);
    const double now = 1.2;  // every tile in flight
    for (auto _ : state) {
        for (const Actor& actor : animator.actors()) {
            Pose pose = actor.pose(now);
            benchmark::DoNotOptimize(pose);
        }
    }
}
BENCHMARK(BM_Animation_Pose40);

// Every retarget moves all forty tiles, at frame intervals.
void BM_Animation_Retarget40(benchmark::State& state) {
    const std::vector<Target> layouts[] = {layout(0), layout(300)};
    Animator animator;
    animator.retarget(layouts[0], Motion::Cut, 0);
    double now = 0;
    int turn = 0;
    for (auto _ : state) {
        now += 1.0 / 60;
        // Alternates between the two layouts so that each retarget moves every tile, arriving 1/60
        // s after the last one, while the previous motion is still under way.
        turn ^= 1;
        animator.retarget(layouts[turn], Motion::Move, now);
        benchmark::DoNotOptimize(animator.actors().data());
    }
}
BENCHMARK(BM_Animation_Retarget40);

}  // namespace
}  // namespace zoriva::core::animation
