// The facade's per-call cost on a full desk, with and without a full memory
// of saved scenes: the roll-back copy must not grow with what was saved.
#include <benchmark/benchmark.h>

#include <string>

#include "zoriva/core/core.hpp"
#include "zoriva/core/persist.hpp"

namespace {

using namespace zoriva::core;

// Lays sixteen 1920x1080 displays side by side along x, starting at `offset`, with only the first
// passed `true` for `i == 0`; with offset 0, display 3 spans x 5760 to 7680.
Topology sixteen_displays(double offset) {
    Topology topology;
    for (int i = 0; i < 16; ++i) {
        topology.displays.push_back(Display{"display-" + std::to_string(i), "Display",
                                            {offset + i * 1920.0, 0, 1920, 1080}, 2.0, i == 0, false});
    }
    return topology;
}

// 256 remembered colours, and 256 setups x 9 slots of scenes when `scenes` is set.
std::string memory_document(bool scenes) {
    persist::SavedState state;
    // Keys run from remembered-1000 to remembered-1255, so all 256 are distinct; the values cycle
    // 0, 1, 2, 3.
    for (int i = 0; i < 256; ++i) state.colors["remembered-" + std::to_string(1000 + i)] = i % 4;
    // With `scenes` false the condition fails at once and no scenes are saved; with it true, 256
    // setups x 9 slots give the 2304 scenes the label names.
    for (int setup = 0; scenes && setup < 256; ++setup) {
        for (std::uint32_t slot = 1; slot <= 9; ++slot) {
            state.scenes.push_back({{"setup-" + std::to_string(1000 + setup)}, slot, Layout::Split,
                                    {}, 2, std::nullopt, {"setup-" + std::to_string(1000 + setup)}});
        }
    }
    return persist::encode(state);
}

std::unique_ptr<Core> loaded_core(bool scenes) {
    auto core = std::make_unique<Core>();
    // The memory is loaded first, then the desk is set and ticked once, so the timed loop starts
    // from a settled core.
    core->load_state(memory_document(scenes));
    core->dispatch(command::SetTopology{sixteen_displays(0)}, 0);
    core->tick(0);
    return core;
}

void BM_Core_DispatchSetTopology(benchmark::State& state) {
    auto core = loaded_core(state.range(0) != 0);
    double now = 1;
    int flip = 0;
    for (auto _ : state) {
        // `flip++ % 2` alternates offsets 0 and 1, so each dispatch brings a topology that differs
        // from the one in place, and `now` moves 1 ms per call.
        benchmark::DoNotOptimize(core->dispatch(command::SetTopology{sixteen_displays(flip++ % 2)}, now));
        now += 0.001;
    }
    state.SetLabel(state.range(0) != 0 ? "2304 scenes" : "0 scenes");
}
BENCHMARK(BM_Core_DispatchSetTopology)->Arg(0)->Arg(1);

void BM_Core_Tick(benchmark::State& state) {
    auto core = loaded_core(state.range(0) != 0);
    double now = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(core->tick(now));
        // One tick per 60 Hz frame, starting one second in.
        now += 1.0 / 60;
    }
    state.SetLabel(state.range(0) != 0 ? "2304 scenes" : "0 scenes");
}
BENCHMARK(BM_Core_Tick)->Arg(0)->Arg(1);

}  // namespace
