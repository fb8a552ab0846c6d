// What the text cache saves a frame: a label's mask made from scratch with
// FreeType and HarfBuzz (the baseline, what every frame would pay without the
// cache) against the cached entry, the fitted entry of a long name, and the
// chrome of a whole labelled 16-tile frame with a warm cache.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "zoriva/foundation/ZRPalette.hpp"
#include "zoriva/render/Chrome.hpp"
#include "zoriva/render/FreeTypeRasterizer.hpp"
#include "zoriva/render/TextCache.hpp"

namespace {

using namespace zoriva;

struct HeldMask final : TextTexture {
    explicit HeldMask(TextMask mask) : mask(std::move(mask)) {}
    TextMask mask;
};

TextCache makeCache() {
    return TextCache(std::make_unique<FreeTypeRasterizer>(),
                     [](const TextMask& mask) { return std::make_shared<HeldMask>(mask); });
}

const TextStyle nameStyle = TextStyle::ofSize(20, TextStyle::Weight::medium);
const std::string name = "DELL U2720Q";
const std::string longName = "Studio Display (left of the desk, above the laptop)";

void BM_Text_BaselineRasterise(benchmark::State& state) {
    FreeTypeRasterizer rasterizer;
    for (auto _ : state) benchmark::DoNotOptimize(rasterizer.rasterise(name, nameStyle));
}
BENCHMARK(BM_Text_BaselineRasterise);

void BM_Text_CachedEntry(benchmark::State& state) {
    TextCache cache = makeCache();
    for (auto _ : state) benchmark::DoNotOptimize(cache.entry(name, nameStyle));
}
BENCHMARK(BM_Text_CachedEntry);

void BM_Text_CachedFittedEntry(benchmark::State& state) {
    TextCache cache = makeCache();
    for (auto _ : state) benchmark::DoNotOptimize(cache.entry(longName, nameStyle, 262, 2));
}
BENCHMARK(BM_Text_CachedFittedEntry);

void BM_Chrome_LabelledFrame(benchmark::State& state) {
    TextCache cache = makeCache();
    std::vector<RenderTile> tiles;
    for (int i = 0; i < 16; ++i) {
        RenderTile tile;
        tile.dstRect = {double(i % 4) * 480 + 8, double(i / 4) * 270 + 8, 464, 254};
        tile.cornerRadius = 10;
        tile.shadowAlpha = 0.5f;
        tile.frameColor = ZRPalette::identity(i);
        tile.label = RenderLabel{i + 1, "Display " + std::to_string(i + 1), ZRPalette::identity(i), 1,
                                 RenderLabel::Corner::topLeft};
        tiles.push_back(tile);
    }
    for (auto _ : state) {
        Chrome chrome(PixelSize::p1080, cache);
        for (const RenderTile& tile : tiles) {
            chrome.shadow(tile);
            chrome.label(*tile.label, tile.dstRect, tile.opacity);
        }
        benchmark::DoNotOptimize(chrome.draws.data());
    }
}
BENCHMARK(BM_Chrome_LabelledFrame);

}  // namespace
