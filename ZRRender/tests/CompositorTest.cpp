// The compositor's frame rules: canvas limits, the target rotation, failing
// closed, the opacity threshold, uploads and unusable surfaces.
#include <gtest/gtest.h>

#include <cmath>

#include "ImageFixture.hpp"
#include "zoriva/foundation/ZRPalette.hpp"
#include "zoriva/render/RenderFrame.hpp"

namespace zoriva::testing {
namespace {

// Every frame is on opaque black; the slate defaults to none.
RenderFrame frameOf(PixelSize canvas, std::vector<RenderTile> tiles, RenderSlate slate = slate::None{}) {
    return {.canvas = canvas, .background = opaqueBlack, .tiles = std::move(tiles), .slate = std::move(slate)};
}

// Expected pixels are built in B, G, R, A byte order; each level rounds v × 255, so 0.5 gives 128.
std::array<std::uint8_t, 4> bgraOf(const RGBA& c) {
    auto level = [](float v) { return std::uint8_t(std::lround(v * 255)); };
    return {level(c.b), level(c.g), level(c.r), level(c.a)};
}

using CompositorFrames = ImageTest;

TEST_F(CompositorFrames, CanvasesOutsideOneTo16384HaveNoPicture) {
    const struct {
        PixelSize canvas;
        bool drawn;
    } cases[] = {{{0, 10}, false}, {{10, 0}, false}, {{16385, 1}, false}, {{1, 16385}, false},
                 {{-4, 10}, false}, {{16384, 1}, true}, {{1, 1}, true}};
    for (const auto& c : cases) {
        // render returns null when it draws no picture.
        EXPECT_EQ(compositor->render(frameOf(c.canvas, {})) != nullptr, c.drawn) << c.canvas;
    }
}

TEST_F(CompositorFrames, ThreeTargetsRotateAndASizeChangeStartsAfresh) {
    std::vector<std::shared_ptr<Surface>> pictures;
    for (int i = 0; i < 4; ++i) pictures.push_back(compositor->render(frameOf({32, 16}, {})));
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);
    EXPECT_NE(pictures[0], pictures[2]);
    // Three targets rotate: the fourth frame reuses the first.
    EXPECT_EQ(pictures[3], pictures[0]);

    // A new size gives a target that is none of the old ones.
    const auto resized = compositor->render(frameOf({48, 16}, {}));
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->width(), 48);
    for (const auto& old : pictures) EXPECT_NE(resized, old);
    compositor->render(frameOf({48, 16}, {}));
    compositor->render(frameOf({48, 16}, {}));
    // The rotation restarts at the new size: the fourth frame at 48 wide returns the first again.
    EXPECT_EQ(compositor->render(frameOf({48, 16}, {})), resized);
}

// The scale scratch for a sharpened reduction on a 16384-wide canvas would be
// 16386 wide, which no texture may be: the frame fails. The rotation must not
// move on, or two failures in a row would have the compositor draw into the
// picture the outputs still show.
TEST_F(CompositorFrames, AFailedFrameDoesNotMoveTheRotationOn) {
    const PixelSize canvas{16384, 2};
    const auto surface = MemorySurface::filled(64, 64, 0xFFFFFF);
    const auto reduced = frameOf(canvas, {surfaceTile(surface, {0, 0, 32, 2})});
    // The picture the outputs are taken to show while the failures follow.
    const auto onAir = compositor->render(reduced);
    ASSERT_TRUE(onAir);
    compositor->setSettings({.sharpening = 1, .prescaleOnCpu = compositor->settings().prescaleOnCpu});
    // Two failures in a row must both return null.
    EXPECT_FALSE(compositor->render(reduced));
    EXPECT_FALSE(compositor->render(reduced));
    compositor->setSettings({.sharpening = 0, .prescaleOnCpu = compositor->settings().prescaleOnCpu});
    // With sharpening off again, the next two frames must avoid onAir and the third returns it, so
    // the failures left the rotation where it was.
    const auto second = compositor->render(reduced);
    const auto third = compositor->render(reduced);
    EXPECT_NE(second, onAir);
    EXPECT_NE(third, onAir);
    EXPECT_NE(second, third);
    EXPECT_EQ(compositor->render(reduced), onAir);
}

TEST_F(CompositorFrames, TilesAtOrBelowTheOpacityThresholdDrawNothingAtAll) {
    auto tile = surfaceTile(MemorySurface::filled(20, 20, 0xFFFFFF), {10, 10, 20, 20});
    // A shadow and a label would add ink of their own if the tile were drawn at all.
    tile.shadowAlpha = 1;
    tile.label = RenderLabel{.number = 2, .text = "Studio", .color = ZRPalette::identity(1)};
    const Image empty = Image::filled(200, 120, {0, 0, 0, 255});

    // 0.002 is at the threshold and draws nothing, shadow and label included; 0.0021 just above it
    // draws something.
    tile.opacity = 0.002f;
    EXPECT_TRUE(matches(readBack(compositor->renderAndWait(frameOf({200, 120}, {tile}))), empty, 0, testName()));
    tile.opacity = 0.0021f;
    const Image faint = readBack(compositor->renderAndWait(frameOf({200, 120}, {tile})));
    EXPECT_FALSE(matches(faint, empty, 0, testName() + ".faint"));
}

TEST_F(CompositorFrames, SurfacesAreUploadedOncePerChangeAndSteadyFramesMakeNoTextures) {
    std::vector<std::shared_ptr<MemorySurface>> surfaces;
    std::vector<RenderTile> tiles;
    for (int i = 0; i < 16; ++i) {
        // Sixteen distinct surfaces, each filled with its own value.
        surfaces.push_back(MemorySurface::filled(40, 30, std::uint32_t(i * 10)));
        // Laid out as a 4 × 4 grid with 50 by 40 pixel spacing.
        tiles.push_back(surfaceTile(surfaces.back(), {double(i % 4) * 50, double(i / 4) * 40, 40, 30}));
    }
    // Reuses surface 0, which must not make or upload a second texture.
    tiles.push_back(surfaceTile(surfaces[0], {0, 160, 20, 15}));  // a second tile of one surface
    for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(compositor->render(frameOf({200, 180}, tiles)));
    // Five frames make one texture and one upload per surface; the repeated frames and the second
    // tile add none.
    EXPECT_EQ(compositor->usage().surfaceTexturesMade, 16);
    EXPECT_EQ(compositor->usage().surfaceUploads, 16);

    // Changing one byte counts as a change: one more upload into the existing texture, and no new
    // texture.
    surfaces[3]->bytes()[0] = 1;
    ASSERT_TRUE(compositor->render(frameOf({200, 180}, tiles)));
    EXPECT_EQ(compositor->usage().surfaceTexturesMade, 16);
    EXPECT_EQ(compositor->usage().surfaceUploads, 17);
}

TEST_F(CompositorFrames, ASlateFrameReadsNoSurfaceAndEmptiesTheCache) {
    const auto tiles = std::vector{surfaceTile(MemorySurface::filled(8, 8, 0x030201), {0, 0, 8, 8})};
    ASSERT_TRUE(compositor->render(frameOf({64, 36}, tiles)));
    // A normal frame caches its one surface; a slate frame with the same tiles empties the cache.
    EXPECT_EQ(compositor->usage().cachedSurfaces, 1);
    ASSERT_TRUE(compositor->render(frameOf({64, 36}, tiles, slate::Paused{})));
    EXPECT_EQ(compositor->usage().cachedSurfaces, 0);
}

TEST_F(CompositorFrames, ASurfaceTheCpuCannotReadDrawsTheUnavailablePanel) {
    // The compositor's own output serves as a surface the CPU cannot read.
    const auto gpuOnly = compositor->renderAndWait(frameOf({16, 16}, {}));
    ASSERT_TRUE(gpuOnly);
    const Image picture = readBack(compositor->renderAndWait(frameOf({40, 40}, {surfaceTile(gpuOnly, {4, 4, 32, 32})})));
    Image expected = Image::filled(40, 40, {0, 0, 0, 255});
    for (std::int64_t y = 4; y < 36; ++y) {
        for (std::int64_t x = 4; x < 36; ++x) {
            // The expected panel fills exactly the tile's 32 × 32 area at (4, 4).
            const auto panel = bgraOf(ZRPalette::stageRaised);
            std::copy(panel.begin(), panel.end(), expected.at(x, y));
        }
    }
    EXPECT_TRUE(matches(picture, expected, 1, testName()));
}

TEST_F(CompositorFrames, AGhostNeverGetsALabel) {
    RenderTile ghost{.source = tileSource::Ghost{}, .srcRect = {0, 0, 1, 1}, .dstRect = {20, 20, 300, 200}};
    const Image plain = readBack(compositor->renderAndWait(frameOf({400, 260}, {ghost})));
    ghost.label = RenderLabel{.number = 3, .text = "Left", .color = ZRPalette::identity(2),
                              .corner = RenderLabel::Corner::bottomLeft};
    RenderTile labelledGhost = ghost;
    const Image labelled = readBack(compositor->renderAndWait(frameOf({400, 260}, {labelledGhost})));
    // The chip at the centre carries the number, but the corner label is absent.
    Image corner = Image::filled(120, 50, {0, 0, 0, 0});
    Image plainCorner = corner;
    for (std::int64_t y = 0; y < 50; ++y) {
        for (std::int64_t x = 0; x < 120; ++x) {
            std::copy_n(labelled.at(24 + x, 166 + y), 4, corner.at(x, y));
            std::copy_n(plain.at(24 + x, 166 + y), 4, plainCorner.at(x, y));
        }
    }
    EXPECT_TRUE(matches(corner, plainCorner, 0, testName()));
}

}  // namespace
}  // namespace zoriva::testing

namespace zoriva::testing {
namespace {

using CompositorPrograms = ImageTest;

// A new compositor has its programs for enlargements and reductions up to 5:1
// ready, so the first frame at such a ratio compiles nothing; a steeper one
// has its own compiled, unless the CPU reduces it and it is drawn 1:1.
TEST_F(CompositorPrograms, FirstFramesUpToFiveToOneCompileNothing) {
    // The case table relies on the CPU-prescale default of the software renderer.
    ASSERT_TRUE(compositor->settings().prescaleOnCpu) << "the tests run on a software renderer";
    const auto surface = surfaceFrom(Image::filled(400, 300, {90, 120, 150, 255}));
    // The count of programs compiled so far by the compositor's program set.
    const auto compiled = [&] { return compositor->programs().origins().compiled; };
    // A new compositor has already compiled its programs before the first frame.
    EXPECT_GT(compiled(), 0);
    const struct {
        Rect place;
        bool onCpu;
        bool compiles;
    } cases[] = {
        {{0, 0, 600, 450}, false, false},  // enlarged
        {{0, 0, 177, 133}, false, false},  // 2.26:1
        {{0, 0, 90, 80}, false, false},    // 4.4:1 across, 3.75:1 down
        {{0, 0, 200, 70}, false, false},   // 2:1 across, 4.3:1 down
        {{0, 0, 177, 133}, true, false},
        {{0, 0, 90, 80}, true, false},
        {{0, 0, 48, 36}, true, false},     // 8.3:1
        {{0, 0, 48, 36}, false, true},
    };
    for (const auto& c : cases) {
        compositor->setSettings({.prescaleOnCpu = c.onCpu});
        const std::int64_t before = compiled();
        // 400 / 48 is about 8.3:1. On the GPU that ratio compiles its own program; on the CPU the
        // reduction is drawn 1:1 and compiles nothing.
        ASSERT_TRUE(compositor->renderAndWait(frameOf({600, 450}, {surfaceTile(surface, c.place)})));
        EXPECT_EQ(compiled() > before, c.compiles) << c.place << (c.onCpu ? " on the CPU" : " on the GPU");
    }
}

}  // namespace
}  // namespace zoriva::testing
