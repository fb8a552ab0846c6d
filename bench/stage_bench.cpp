// The Stage's per-frame and per-command costs on a full desk of shared
// displays, with and without a full memory of saved scenes.
#include <benchmark/benchmark.h>

#include <string>

#include "allocation_counter.hpp"
#include "zoriva/core/core.hpp"
#include "zoriva/core/persist.hpp"

namespace {

using namespace zoriva::core;

// A 4x4 grid of 2560x1440 displays: display 5 sits at (2560, 1440). The serial suffixes 100000 to
// 100015 keep every identifier distinct.
Topology sixteen_shared_displays() {
    Topology topology;
    for (int i = 0; i < 16; ++i) {
        topology.displays.push_back(Display{"DEL-U2720Q-SN" + std::to_string(100000 + i), "DELL U2720Q",
                                            {(i % 4) * 2560.0, (i / 4) * 1440.0, 2560, 1440}, 2.0,
                                            i == 0, false});
    }
    return topology;
}

// Saves `setups` x 9 scenes, one per slot from 1 to 9 under each setup identifier; 256 setups give
// 2304 and 0 gives none.
std::string scenes_document(int setups) {
    persist::SavedState state;
    for (int setup = 0; setup < setups; ++setup) {
        for (std::uint32_t slot = 1; slot <= 9; ++slot) {
            const std::string id = "setup-" + std::to_string(1000 + setup);
            state.scenes.push_back({{id}, slot, Layout::Split, {}, 2, std::nullopt, {id}});
        }
    }
    return persist::encode(state);
}

std::unique_ptr<Core> desk_core(bool scenes) {
    auto core = std::make_unique<Core>();
    // The memory is loaded before the topology is set and the Stage goes live, all at time 0.
    core->load_state(scenes_document(scenes ? 256 : 0));
    core->dispatch(command::SetTopology{sixteen_shared_displays()}, 0);
    core->dispatch(command::GoLive{}, 0);
    return core;
}

const char* label(bool scenes) {
    return scenes ? "2304 scenes" : "0 scenes";
}

// Ticks through a spotlight move that keeps every tile moving: the desk
// re-spotlights every 0.3 s of stage time, before anything settles.
void BM_Stage_TickAnimating(benchmark::State& state) {
    const bool scenes = state.range(0) != 0;
    auto core = desk_core(scenes);
    core->dispatch(command::SetLayout{Layout::Split}, 0);
    double now = 0;
    std::uint32_t number = 1;
    std::size_t allocations = 0;
    std::size_t ticks = 0;
    for (auto _ : state) {
        now += 1.0 / 60;
        // The integer part of `now / 0.3` changes only when this step crosses a multiple of 0.3 s,
        // which happens about once every 18 ticks at 60 Hz.
        if (static_cast<int>(now / 0.3) != static_cast<int>((now - 1.0 / 60) / 0.3)) {
            state.PauseTiming();
            // `number % 16 + 1` cycles through displays 2, 3, ..., 16, then 1; the dispatch is
            // left out of the timing.
            core->dispatch(command::SpotlightNumber{number % 16 + 1}, now);
            ++number;
            state.ResumeTiming();
        }
        // Only allocations made inside `tick` are counted; the dispatch and the drain both fall
        // outside this window.
        const std::size_t before = zoriva::bench::allocations();
        benchmark::DoNotOptimize(core->tick(now));
        allocations += zoriva::bench::allocations() - before;
        ++ticks;
        state.PauseTiming();
        core->drain_events();  // as the engine does after every tick
        state.ResumeTiming();
    }
    state.counters["allocs/tick"] = static_cast<double>(allocations) / static_cast<double>(ticks);
    state.SetLabel(label(scenes));
}
BENCHMARK(BM_Stage_TickAnimating)->Arg(0)->Arg(1);

// Spotlight dispatches 10 ms apart, each to the next display number, with no ticks in between.
void BM_Stage_DispatchSpotlight(benchmark::State& state) {
    const bool scenes = state.range(0) != 0;
    auto core = desk_core(scenes);
    double now = 0;
    std::uint32_t number = 1;
    for (auto _ : state) {
        now += 0.01;
        benchmark::DoNotOptimize(core->dispatch(command::SpotlightNumber{number++ % 16 + 1}, now));
    }
    state.SetLabel(label(scenes));
}
BENCHMARK(BM_Stage_DispatchSpotlight)->Arg(0)->Arg(1);

}  // namespace
