// The compositor's resampling against the exact area filter worked out on the CPU.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <tuple>

#include "AreaFilter.hpp"
#include "ImageFixture.hpp"
#include "zoriva/render/RenderFrame.hpp"

namespace zoriva::testing {
namespace {


// Every channel of every pixel drawn uniformly from lowest...highest.
Image noise(std::int64_t width, std::int64_t height, unsigned seed, int lowest = 0, int highest = 255) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> level(lowest, highest);
    Image image = Image::filled(width, height, {0, 0, 0, 255});
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) image.at(x, y)[c] = std::uint8_t(level(random));
        }
    }
    return image;
}

Image crop(const Image& image, std::int64_t x0, std::int64_t y0, std::int64_t width, std::int64_t height) {
    Image out = Image::filled(width, height, {0, 0, 0, 0});
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) std::copy_n(image.at(x0 + x, y0 + y), 4, out.at(x, y));
    }
    return out;
}

class CompositorFilter : public ImageTest {
protected:
    Image draw(const Image& source, Rect dst, PixelSize canvas) {
        const RenderFrame frame{.canvas = canvas, .background = opaqueBlack,
                                .tiles = {surfaceTile(surfaceFrom(source), dst)}, .slate = slate::None{}};
        return readBack(compositor->renderAndWait(frame));
    }
};

// Small and large tiles (the large one covers whole 64-pixel bins, which
// llvmpipe may fill by its blit path), and one on half pixels: each canvas
// pixel inside the edge shows one texel exactly, the one the placement's
// rounding (half away from zero) puts there.
TEST_F(CompositorFilter, UnityTileIsBitIdenticalToItsSource) {
    struct Case {
        const char* name;
        std::int64_t width, height;
        Rect dst;
        std::int64_t insideX, insideY, texelX, texelY;  // first pixel inside the edge, and its texel
    };
    const Case cases[] = {{"small", 64, 48, {10, 7, 64, 48}, 10, 7, 0, 0},
                          {"large", 300, 200, {10, 7, 300, 200}, 10, 7, 0, 0},
                          {"halfPixels", 300, 200, {10.5, 7.5, 300, 200}, 12, 9, 1, 1}};
    for (const Case& c : cases) {
        const Image source = noise(c.width, c.height, 1);
        const Image picture = draw(source, c.dst, {400, 260});
        const std::int64_t w = c.width - 2 * c.texelX, h = c.height - 2 * c.texelY;
        EXPECT_TRUE(matches(crop(picture, c.insideX, c.insideY, w, h), crop(source, c.texelX, c.texelY, w, h), 0,
                            testName() + "." + c.name));
        EXPECT_TRUE(matches(crop(picture, 0, 0, 10, 260), Image::filled(10, 260, {0, 0, 0, 255}), 0,
                            testName() + "." + c.name + ".left"));
    }
}

// Sharpening a unity tile pushes each texel away from the mean of its four
// neighbours, which clamp to the surface at its edges:
// saturate((c + (n + s + w + e) * lobe) / (1 + 4 * lobe)), lobe = -k / 8.
TEST_F(CompositorFilter, SharpenedUnityTileFollowsTheKernelUpToItsEdges) {
    const Image source = noise(40, 30, 4);
    const double k = 1.5, lobe = -0.125 * k;
    Image expected = Image::filled(40, 30, {0, 0, 0, 255});
    const auto at = [&](std::int64_t x, std::int64_t y, int channel) {
        return source.at(std::clamp<std::int64_t>(x, 0, 39), std::clamp<std::int64_t>(y, 0, 29))[channel] / 255.0;
    };
    for (std::int64_t y = 0; y < 30; ++y) {
        for (std::int64_t x = 0; x < 40; ++x) {
            for (int c = 0; c < 3; ++c) {
                const double around = at(x, y - 1, c) + at(x, y + 1, c) + at(x - 1, y, c) + at(x + 1, y, c);
                const double value = std::clamp((at(x, y, c) + around * lobe) / (1 + 4 * lobe), 0.0, 1.0);
                expected.at(x, y)[c] = std::uint8_t(std::lround(value * 255));
            }
        }
    }
    compositor->setSettings({.sharpening = float(k), .prescaleOnCpu = compositor->settings().prescaleOnCpu});
    const Image picture = draw(source, {6, 5, 40, 30}, {52, 40});
    EXPECT_TRUE(matches(crop(picture, 6, 5, 40, 30), expected, 1, testName()));
}

// A crop drawn one pixel narrower or wider is still a straight copy, shifted
// by a whole texel: every column equals some source column, unblurred.
TEST_F(CompositorFilter, OffByOneWidthIsAWholeTexelCopy) {
    const Image source = noise(64, 16, 2);
    for (const double width : {63.0, 65.0}) {
        const Image picture = draw(source, {8, 0, width, 16}, {90, 16});
        for (std::int64_t x = 9; x < 8 + std::int64_t(width) - 1; ++x) {
            bool found = false;
            for (std::int64_t t = std::max<std::int64_t>(x - 8 - 1, 0); t <= std::min<std::int64_t>(x - 8 + 1, 63) && !found; ++t) {
                found = matches(crop(picture, x, 0, 1, 16), crop(source, t, 0, 1, 16), 0, "column");
            }
            EXPECT_TRUE(found) << "column " << x << " at width " << width << " is not a source column";
        }
    }
}

struct Reduction {
    const char* name;
    std::int64_t srcWidth, srcHeight, dstWidth, dstHeight;
};

std::string pathName(bool onCpu) { return onCpu ? "OnCpu" : "OnGpu"; }

class CompositorReduction : public CompositorFilter,
                            public ::testing::WithParamInterface<std::tuple<Reduction, bool>> {};

TEST_P(CompositorReduction, EqualsTheExactBoxAverageInGammaSpace) {
    const auto& [r, onCpu] = GetParam();
    compositor->setSettings({.prescaleOnCpu = onCpu});
    const Image source = noise(r.srcWidth, r.srcHeight, 3);
    const Image picture = draw(source, {0, 0, double(r.dstWidth), double(r.dstHeight)}, {r.dstWidth, r.dstHeight});
    EXPECT_TRUE(matches(picture, areaReduce(source, r.dstWidth, r.dstHeight, AverageIn::encoded), 1, testName()));
}

INSTANTIATE_TEST_SUITE_P(Ratios, CompositorReduction,
                         ::testing::Combine(::testing::Values(Reduction{"TwoToOne", 96, 72, 48, 36},
                                                              Reduction{"ThreeToOne", 96, 72, 32, 24},
                                                              Reduction{"TwoAndAHalf", 200, 100, 80, 40},
                                                              Reduction{"Uneven", 211, 127, 73, 41},
                                                              Reduction{"FivePairsDrawnWithSix", 300, 90, 41, 12},
                                                              Reduction{"TwentyToOne", 400, 60, 20, 3}),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + pathName(std::get<1>(info.param));
                         });

struct HeavyReduction {
    const char* name;
    std::int64_t srcWidth, srcHeight, dstWidth, dstHeight;
    FilterSpace space;
    int lowest, highest;  // the source's levels
    AverageIn expectedIn;
    bool onCpu = true;  // only the gamma space is ever reduced on the CPU
};

class CompositorHeavyReduction : public CompositorFilter, public ::testing::WithParamInterface<HeavyReduction> {};

// Reductions near 4:1, as from a 4K display into a tile of a 1080p Stage, in
// every filter space: the adaptive space averages a dark page in linear light
// and a light one in encoded values.
TEST_P(CompositorHeavyReduction, EqualsTheExactAreaFilterInItsSpace) {
    const HeavyReduction& r = GetParam();
    const Image source = noise(r.srcWidth, r.srcHeight, 5, r.lowest, r.highest);
    compositor->setSettings({.filterSpace = r.space, .prescaleOnCpu = r.onCpu});
    const Image picture = draw(source, {0, 0, double(r.dstWidth), double(r.dstHeight)}, {r.dstWidth, r.dstHeight});
    EXPECT_TRUE(matches(picture, areaReduce(source, r.dstWidth, r.dstHeight, r.expectedIn), 1, testName()));
}

constexpr FilterSpace gamma = FilterSpace::gamma, linear = FilterSpace::linear, adaptive = FilterSpace::adaptive;

INSTANTIATE_TEST_SUITE_P(
    NearFourToOne, CompositorHeavyReduction,
    ::testing::Values(HeavyReduction{"WholeFourGamma", 400, 200, 100, 50, gamma, 0, 255, AverageIn::encoded},
                      HeavyReduction{"WholeFourGammaOnGpu", 400, 200, 100, 50, gamma, 0, 255, AverageIn::encoded, false},
                      HeavyReduction{"WholeFourLinear", 400, 200, 100, 50, linear, 0, 255, AverageIn::linearLight},
                      HeavyReduction{"AboutFourGamma", 407, 222, 100, 54, gamma, 0, 255, AverageIn::encoded},
                      HeavyReduction{"AboutFourGammaOnGpu", 407, 222, 100, 54, gamma, 0, 255, AverageIn::encoded, false},
                      HeavyReduction{"AboutFourLinear", 407, 222, 100, 54, linear, 0, 255, AverageIn::linearLight},
                      HeavyReduction{"AboutFourAdaptiveDark", 407, 222, 100, 54, adaptive, 0, 60, AverageIn::linearLight},
                      HeavyReduction{"AboutFourAdaptiveLight", 407, 222, 100, 54, adaptive, 200, 255, AverageIn::encoded},
                      HeavyReduction{"ThreeSevenGamma", 370, 185, 100, 50, gamma, 0, 255, AverageIn::encoded},
                      HeavyReduction{"ThreeSevenGammaOnGpu", 370, 185, 100, 50, gamma, 0, 255, AverageIn::encoded, false},
                      HeavyReduction{"ThreeSevenLinear", 370, 185, 100, 50, linear, 0, 255, AverageIn::linearLight},
                      HeavyReduction{"ThreeSevenAdaptiveDark", 370, 185, 100, 50, adaptive, 0, 60, AverageIn::linearLight},
                      HeavyReduction{"ThreeSevenAdaptiveLight", 370, 185, 100, 50, adaptive, 200, 255, AverageIn::encoded}),
    [](const auto& info) { return std::string(info.param.name); });

// A crop framed by pure red, reduced by 3.7: the edge pixels' footprints end
// on the crop's edges, and nothing of the frame may show in them.
TEST_F(CompositorFilter, ReductionOfACropAveragesOnlyTheCrop) {
    const Image inner = noise(370, 185, 6);
    Image framed = Image::filled(390, 205, {0, 0, 255, 255});
    for (std::int64_t y = 0; y < 185; ++y) std::copy_n(inner.at(0, y), 370 * 4, framed.at(10, y + 10));
    const RenderTile tile{.source = tileSource::Surface{surfaceFrom(framed)},
                          .srcRect = {10.0 / 390, 10.0 / 205, 370.0 / 390, 185.0 / 205},
                          .dstRect = {0, 0, 100, 50}};
    const RenderFrame frame{.canvas = {100, 50}, .background = opaqueBlack, .tiles = {tile}, .slate = slate::None{}};
    for (const bool onCpu : {true, false}) {
        for (const FilterSpace space : {FilterSpace::gamma, FilterSpace::linear}) {
            compositor->setSettings({.filterSpace = space, .prescaleOnCpu = onCpu});
            const AverageIn in = space == FilterSpace::gamma ? AverageIn::encoded : AverageIn::linearLight;
            EXPECT_TRUE(matches(readBack(compositor->renderAndWait(frame)), areaReduce(inner, 100, 50, in), 1,
                                testName() + (space == FilterSpace::gamma ? ".gamma" : ".linear") + pathName(onCpu)));
        }
    }
}

// The CPU reduces into the same scratch rectangle the GPU would and the
// picture is drawn from it 1:1, so both paths give the same picture, rims,
// rounded corners, a fractional crop, a half-pixel placement and a tile partly
// off the canvas included; only the GPU uploads the surface.
TEST_F(CompositorFilter, ReductionsOnTheCpuDrawTheSamePictureAsOnTheGpu) {
    const auto source = surfaceFrom(noise(384, 216, 7));
    const auto tile = [&](Rect src, Rect dst, float radius, float opacity, std::optional<RGBA> frame) {
        return RenderTile{.source = tileSource::Surface{source}, .srcRect = src, .dstRect = dst,
                          .opacity = opacity, .cornerRadius = radius, .frameColor = frame};
    };
    const RenderFrame frame{.canvas = {192, 108}, .background = {0.1, 0.2, 0.3, 1},
                            .tiles = {tile({0, 0, 1, 1}, {1.6, 27.45, 94.4, 53.1}, 6, 1, std::nullopt),
                                      tile({0.1, 0.05, 0.7, 0.8}, {97.3, 30.2, 80, 40}, 0, 0.8, RGBA{1, 0.5, 0, 1}),
                                      tile({0, 0, 1, 1}, {150, 80, 60, 40}, 3, 1, std::nullopt)},
                            .slate = slate::None{}};
    for (const float sharpening : {0.0f, 1.0f}) {
        compositor->setSettings({.sharpening = sharpening, .prescaleOnCpu = true});
        const auto before = compositor->usage().surfaceTexturesMade;
        const Image onCpu = readBack(compositor->renderAndWait(frame));
        EXPECT_EQ(compositor->usage().surfaceTexturesMade, before);
        compositor->setSettings({.sharpening = sharpening, .prescaleOnCpu = false});
        const Image onGpu = readBack(compositor->renderAndWait(frame));
        EXPECT_EQ(compositor->usage().surfaceTexturesMade, before + 1);
        // Sharpening by 1 weighs a texel 1.5 and its neighbours -0.125 each, over
        // 0.5: one level apart before it, at most three after.
        const int tolerance = sharpening > 0 ? 3 : 1;
        EXPECT_TRUE(matches(onCpu, onGpu, tolerance, testName() + (sharpening > 0 ? ".sharpened" : "")));
        compositor->purgeCaches();
    }
}

// The exact box average of a one-texel grating at 2.5:1 alternates between
// 0.4 and 0.6 in steps of two pixels; every four pixels average to mid-grey,
// so no slow beat (the alias a single bilinear fetch shows) appears.
TEST_F(CompositorFilter, FineGratingReducedByTwoAndAHalfShowsNoBeat) {
    const Image source = [] {
        Image image = Image::filled(500, 40, {0, 0, 0, 255});
        for (std::int64_t y = 0; y < 40; ++y) {
            for (std::int64_t x = 0; x < 500; x += 2) std::fill_n(image.at(x, y), 3, 255);
        }
        return image;
    }();
    for (const bool onCpu : {true, false}) {
        compositor->setSettings({.prescaleOnCpu = onCpu});
        const Image picture = draw(source, {0, 0, 200, 16}, {200, 16});
        EXPECT_TRUE(matches(picture, areaReduce(source, 200, 16, AverageIn::encoded), 1, testName() + pathName(onCpu)));
        for (std::int64_t y = 0; y < 16; ++y) {
            for (std::int64_t x = 0; x + 4 <= 200; ++x) {
                int sum = 0;
                for (std::int64_t i = 0; i < 4; ++i) sum += picture.at(x + i, y)[1];
                EXPECT_NEAR(sum / 4.0, 127.5, 1.0) << "at " << x << "," << y << pathName(onCpu);
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
}

struct SpaceCase {
    const char* name;
    std::uint8_t page, ink;
    FilterSpace space;
    AverageIn expectedIn;
};

class CompositorSpaces : public CompositorFilter, public ::testing::WithParamInterface<SpaceCase> {};

// One ink column in every four, in a strip eight texels wide on a wide page:
// the adaptive space averages in linear light on a dark page (light strokes
// keep their weight) and in encoded values on a light one.
TEST_P(CompositorSpaces, AveragesStrokesInTheSpaceThePageCallsFor) {
    const SpaceCase& c = GetParam();
    Image source = Image::filled(400, 40, {c.page, c.page, c.page, 255});
    for (std::int64_t y = 0; y < 40; ++y) {
        for (const std::int64_t x : {200, 204}) std::fill_n(source.at(x, y), 3, c.ink);
    }
    compositor->setSettings({.filterSpace = c.space, .prescaleOnCpu = compositor->settings().prescaleOnCpu});
    const Image picture = draw(source, {0, 0, 100, 10}, {100, 10});
    const Image expected = areaReduce(source, 100, 10, c.expectedIn);
    EXPECT_TRUE(matches(crop(picture, 48, 2, 6, 6), crop(expected, 48, 2, 6, 6), 1, testName()));
}

INSTANTIATE_TEST_SUITE_P(
    LightOnDarkAndDarkOnLight, CompositorSpaces,
    ::testing::Values(SpaceCase{"GammaLightOnDark", 0, 255, FilterSpace::gamma, AverageIn::encoded},
                      SpaceCase{"LinearLightOnDark", 0, 255, FilterSpace::linear, AverageIn::linearLight},
                      SpaceCase{"AdaptiveLightOnDark", 0, 255, FilterSpace::adaptive, AverageIn::linearLight},
                      SpaceCase{"GammaDarkOnLight", 255, 0, FilterSpace::gamma, AverageIn::encoded},
                      SpaceCase{"LinearDarkOnLight", 255, 0, FilterSpace::linear, AverageIn::linearLight},
                      SpaceCase{"AdaptiveDarkOnLight", 255, 0, FilterSpace::adaptive, AverageIn::encoded}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zoriva::testing
