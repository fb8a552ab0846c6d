// The arrangement of a 16-display desk in every layout, with the Lens off and
// cropping, and in Desk with and without Lift. The baseline copies the parts,
// the least any recompute must do.
#include <benchmark/benchmark.h>

#include <string>

#include "zoriva/core/arrange.hpp"

namespace zoriva::core::arrange {
namespace {

// Four rows of four 2560 x 1440-point displays; the spotlight sits inside the
// grid so Lift has neighbours on every side, and below the reading floor in
// every layout so the Lens crops whenever it may.
Input desk_of_sixteen(Layout layout, bool lens, bool lift) {
    Input input;
    for (std::uint32_t i = 0; i < 16; ++i) {
        Part part;
        part.id = "display-" + std::to_string(i);
        part.name = "Monitor " + std::to_string(i + 1);
        part.frame = {2560.0 * (i % 4), 1440.0 * (i / 4), 2560, 1440};
        part.scale = 2;
        part.number = i + 1;
        part.color_index = i;
        input.parts.push_back(part);
    }
    input.spotlight = "display-5";
    input.layout = layout;
    input.desk_lift = lift;
    input.lens = lens ? Lens{Lens::Mode::Auto, 1} : Lens{Lens::Mode::Off, 1};
    input.cursor = Cursor{"display-5", {3000, 2000}};
    return input;
}

void run(benchmark::State& state, Layout layout) {
    const Input input = desk_of_sixteen(layout, state.range(0) != 0, state.range(1) != 0);
    for (auto _ : state) {
        Arrangement arrangement = arrange(input);
        benchmark::DoNotOptimize(arrangement);
    }
}

void BM_Arrange_CopyParts(benchmark::State& state) {
    const Input input = desk_of_sixteen(Layout::Spotlight, false, false);
    for (auto _ : state) {
        std::vector<Part> parts = input.parts;
        benchmark::DoNotOptimize(parts);
    }
}

void BM_Arrange_Desk(benchmark::State& state) {
    run(state, Layout::Desk);
}
void BM_Arrange_Spotlight(benchmark::State& state) {
    run(state, Layout::Spotlight);
}
void BM_Arrange_Split(benchmark::State& state) {
    run(state, Layout::Split);
}
void BM_Arrange_Inset(benchmark::State& state) {
    run(state, Layout::Inset);
}
void BM_Arrange_Solo(benchmark::State& state) {
    run(state, Layout::Solo);
}

BENCHMARK(BM_Arrange_CopyParts);
BENCHMARK(BM_Arrange_Desk)->ArgNames({"lens", "lift"})->ArgsProduct({{0, 1}, {0, 1}});
BENCHMARK(BM_Arrange_Spotlight)->ArgNames({"lens", "lift"})->ArgsProduct({{0, 1}, {0}});
BENCHMARK(BM_Arrange_Split)->ArgNames({"lens", "lift"})->ArgsProduct({{0, 1}, {0}});
BENCHMARK(BM_Arrange_Inset)->ArgNames({"lens", "lift"})->ArgsProduct({{0, 1}, {0}});
BENCHMARK(BM_Arrange_Solo)->ArgNames({"lens", "lift"})->ArgsProduct({{0, 1}, {0}});

}  // namespace
}  // namespace zoriva::core::arrange
