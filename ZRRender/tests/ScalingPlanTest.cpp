#include <gtest/gtest.h>

#include "zoriva/render/Draw.hpp"
#include "zoriva/render/ScalingPlan.hpp"

namespace zoriva {
namespace {

TEST(ShelfPacker, FillsShelvesLeftToRightThenOpensOneBelow) {
    ShelfPacker packer{.width = 10, .maxHeight = 8};
    EXPECT_EQ(packer.place(4, 3), (ShelfPacker::Position{0, 0}));
    EXPECT_EQ(packer.place(6, 2), (ShelfPacker::Position{4, 0}));
    EXPECT_EQ(packer.place(3, 4), (ShelfPacker::Position{0, 3}));  // the row was full
    EXPECT_EQ(packer.usedHeight, 7);
    const ShelfPacker before = packer;
    EXPECT_FALSE(packer.place(8, 2));  // would reach row 9
    EXPECT_EQ(packer, before);  // a failed placement changes nothing
    EXPECT_FALSE(packer.place(11, 1));
    EXPECT_FALSE(packer.place(0, 1));
    EXPECT_FALSE(packer.place(1, 0));
    EXPECT_EQ(packer.place(7, 1), (ShelfPacker::Position{3, 3}));
}

TEST(ScalingPlan, PackersAreSizedFromTheCanvas) {
    const ScalingPlan plan({1920, 1080});
    EXPECT_EQ(plan.surroundPacker.width, 483);
    EXPECT_EQ(plan.surroundPacker.maxHeight, 4 * (270 + 3));
    EXPECT_EQ(plan.scalePacker.width, 1922);
    EXPECT_EQ(plan.scalePacker.maxHeight, 4 * 1082);
    EXPECT_EQ(ScalingPlan({100, 16384}).scalePacker.maxHeight, 16384);
}

TEST(ScalingPlan, SurroundJobCoversTheVisibleTileInFourPixelBlocks) {
    ScalingPlan plan({1920, 1080});
    QuadUniforms tile;
    tile.srcA = {0, 0, 2, 2};
    const SurfaceViews views{7, 8};
    const auto drawn = plan.addSurround(tile, views, {-10.5, 100.25, 400, 200});
    ASSERT_TRUE(drawn);
    ASSERT_EQ(plan.surroundJobs.size(), 1u);
    const auto& job = plan.surroundJobs[0];
    EXPECT_EQ(job.views, views);
    // Visible part x 0...389.5, y 100.25...300.25: gx 0, gy 100, gx2 390, gy2 301.
    const float mw = 98 + 2, mh = 51 + 2;
    EXPECT_EQ(job.uniforms.quad, (QuadUniforms::Vec4{0, 0, mw, mh}));
    EXPECT_EQ(job.uniforms.shape, job.uniforms.quad);
    EXPECT_EQ(job.uniforms.offset, (QuadUniforms::Vec4{-4, 96, -10.5f, 100.25f}));
    EXPECT_EQ(job.uniforms.srcC[2], 4);
    EXPECT_EQ(job.uniforms.srcC[3], 2);
    EXPECT_EQ(job.uniforms.taps[3], 4);
    EXPECT_EQ(drawn->mapA, (QuadUniforms::Vec4{1, 1 - 25, 0.25f, 0.25f}));
    EXPECT_EQ(drawn->mapB, (QuadUniforms::Vec4{0.5f, 0.5f, mw - 0.5f, mh - 0.5f}));
    EXPECT_EQ(drawn->srcA, tile.srcA);

    // The map of canvas pixel p's block centre lands on a map texel centre.
    const float p = 100 + 4 * 3 - 2;  // centre of the third block row below gy
    EXPECT_FLOAT_EQ(drawn->mapA[1] + p * drawn->mapA[3], 3.5f);
    EXPECT_FALSE(plan.addSurround(tile, views, {2000, 0, 10, 10}));  // off the canvas
}

TEST(ScalingPlan, ScaleJobResamplesTheVisibleTileGrownByOnePixel) {
    ScalingPlan plan({1920, 1080});
    QuadUniforms tile;
    tile.srcA = {0, 0, 2, 2};
    tile.srcC = {0, 2, 0, 0};
    const auto first = plan.addScaled(tile, {1, 2}, {10, 20, 100, 50}, 0.5f);
    const auto second = plan.addScaled(tile, {3, 4}, {200.5, 20, 100, 50}, 0.5f);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(plan.scaleJobs.size(), 2u);
    EXPECT_EQ(plan.scaleJobs[0].uniforms.quad, (QuadUniforms::Vec4{0, 0, 102, 52}));
    EXPECT_EQ(plan.scaleJobs[0].uniforms.offset, (QuadUniforms::Vec4{9, 19, 10, 20}));
    EXPECT_EQ(plan.scaleJobs[0].uniforms.srcC[0], 0);  // no sharpening while resampling
    EXPECT_EQ(plan.scaleJobs[0].uniforms.srcC[1], 2);  // the filter space stays
    EXPECT_EQ(plan.scaleJobs[1].uniforms.quad, (QuadUniforms::Vec4{102, 0, 103, 52}));

    // The final draw reads the scratch 1:1: canvas pixel p is scratch texel p - l + X.
    EXPECT_EQ(first->srcA, (QuadUniforms::Vec4{1, 1, 1, 1}));
    EXPECT_EQ(first->srcB, (QuadUniforms::Vec4{1, 1, 1, 1}));
    EXPECT_EQ(first->srcC, (QuadUniforms::Vec4{0.5f, 0, 0, 0}));
    EXPECT_EQ(first->srcD, (QuadUniforms::Vec4{0, 0, 102, 52}));
    EXPECT_EQ(first->taps, (std::array<std::int32_t, 4>{1, 1, draw::flagUnity, 0}));
    EXPECT_EQ(second->srcA, (QuadUniforms::Vec4{200.5f - (199 - 102), 20 - 19, 1, 1}));
}

TEST(ScalingPlan, NoRoomLeavesTheTileToBeDrawnDirectly) {
    ScalingPlan plan({64, 16});
    QuadUniforms tile;
    int placed = 0;
    while (plan.addScaled(tile, {}, {0, 0, 64, 16}, 1)) ++placed;
    EXPECT_EQ(placed, 4);  // 18 rows each, 72 rows of room
    EXPECT_EQ(plan.scaleJobs.size(), 4u);
}

}  // namespace
}  // namespace zoriva
