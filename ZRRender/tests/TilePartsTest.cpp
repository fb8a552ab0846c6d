/*
 * Tests tileParts, which splits a tile's uniforms into parts that differ only in their quad, with
 * the first part flagged as the interior when there is more than one. The parameterised test walks
 * every pixel centre of each quad. It proves the parts cover the quad exactly once and keep the
 * interior clear of corners and the frame band. Further tests check that a unity interior reads
 * only texels inside its source, that isOpaqueInterior needs both full opacity and the interior
 * flag, and that non-finite geometry comes back as one unchanged part.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "zoriva/render/Draw.hpp"
#include "zoriva/render/TileParts.hpp"

namespace zoriva {
namespace {

struct PartsCase {
    const char* name;
    QuadUniforms::Vec4 shape;
    float radius, frameWidth, grow;
};

// Lets gtest name a case by its name instead of printing its bytes.
void PrintTo(const PartsCase& c, std::ostream* out) { *out << c.name; }

// Builds a tile whose quad is the shape grown by `grow` on every side. The corner radius goes in
// misc.x, opacity 0.75 in misc.y and the frame width in misc2.z.
QuadUniforms tile(const PartsCase& c) {
    QuadUniforms u;
    u.shape = c.shape;
    u.quad = {c.shape[0] - c.grow, c.shape[1] - c.grow, c.shape[2] + 2 * c.grow, c.shape[3] + 2 * c.grow};
    u.misc = {c.radius, 0.75f, 0, 0};
    u.misc2 = {0, 0, c.frameWidth, 0};
    u.taps = {3, 2, draw::flagAlignedX, 0};
    return u;
}

// Half-open on both axes: a centre on a shared edge belongs to only one of two neighbouring
// rectangles, so it is never counted twice.
bool holds(const QuadUniforms::Vec4& r, double x, double y) {
    return x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3];
}

// Distance from (x, y) to the nearest edge of the shape, positive inside.
double depth(const QuadUniforms::Vec4& r, double x, double y) {
    return std::min({x - r[0], r[0] + r[2] - x, y - r[1], r[1] + r[3] - y});
}

class TileParts : public ::testing::TestWithParam<PartsCase> {};

// Every pixel centre of the quad is drawn by exactly one part, and the interior
// holds only centres past the corners and the frame band.
TEST_P(TileParts, CoverTheQuadOnceAndKeepTheEdgeWorkOutOfTheInterior) {
    const PartsCase& c = GetParam();
    const QuadUniforms whole = tile(c);
    const auto parts = tileParts(whole);
    ASSERT_FALSE(parts.empty());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // A part must copy every uniform of the whole except its quad and the interior flag it may
        // add.
        QuadUniforms expected = whole;
        expected.quad = parts[i].quad;
        expected.taps[2] |= parts[i].taps[2] & draw::flagInterior;
        EXPECT_EQ(parts[i], expected) << "part " << i << " differs in more than its quad";
        // Only part 0 may carry the interior flag, and only when the tile was split.
        EXPECT_EQ((parts[i].taps[2] & draw::flagInterior) != 0, i == 0 && parts.size() > 1) << "part " << i;
    }
    // The walk starts at the pixel holding the quad's origin and runs one pixel past the far
    // edges, so centres just outside the quad are checked to be drawn by no part.
    const double x0 = std::floor(whole.quad[0]), y0 = std::floor(whole.quad[1]);
    for (double y = y0 + 0.5; y < whole.quad[1] + whole.quad[3] + 1; ++y) {
        for (double x = x0 + 0.5; x < whole.quad[0] + whole.quad[2] + 1; ++x) {
            int drawn = 0;
            for (const auto& part : parts) drawn += holds(part.quad, x, y) ? 1 : 0;
            EXPECT_EQ(drawn, holds(whole.quad, x, y) ? 1 : 0) << "pixel centre " << x << "," << y;
            if (parts.size() > 1 && holds(parts[0].quad, x, y)) {
                // Example: in RoundedAndFramed the radius 12 and frame 4 require every interior
                // centre to lie at least 13 pixels inside the shape.
                EXPECT_GE(depth(whole.shape, x, y), std::max(c.radius, c.frameWidth) + 1) << x << "," << y;
            }
            // Stops at the first failure, so one wrong split does not report every pixel.
            if (::testing::Test::HasFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tiles, TileParts,
    ::testing::Values(PartsCase{"WholePixels", {16, 8, 40, 30}, 0, 0, 1},
                      PartsCase{"FractionalEdges", {16.25f, 274.5f, 44.5f, 31.75f}, 0, 0, 1},
                      PartsCase{"RoundedAndFramed", {3.5f, 2, 50, 40}, 12, 4, 2},
                      PartsCase{"FrameWiderThanCorners", {0, 0, 30, 24}, 2, 6, 3},
                      PartsCase{"TooSmallForAnInterior", {5, 5, 3.5f, 40}, 0, 0, 1},
                      PartsCase{"CornersMeetInTheMiddle", {0, 0, 20, 20}, 10, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct UnityCase {
    const char* name;
    // srcD is compared as first and past-the-end texel coordinates, not as an origin and size.
    QuadUniforms::Vec4 shape, srcA, srcD;  // srcA.zw is 1: a unity tile
};

// A unity interior reads its texel and the four around it unclamped: every one
// of them must be readable.
TEST(TilePartsUnity, TheInteriorReadsOnlyReadableTexels) {
    const UnityCase cases[] = {
        {"source the tile's size", {10, 7, 64, 48}, {0, 0, 1, 1}, {0, 0, 64, 48}},
        {"source two texels wider, centred", {10.5f, 7, 62, 48}, {0.5f, 0, 1, 1}, {0, 0, 64, 48}},
        {"source narrower than the tile", {0, 0, 100, 40}, {-1, 0, 1, 1}, {0, 0, 98, 40}},
        {"a crop inside a larger surface", {20, 30, 50, 50}, {100, 200, 1, 1}, {100, 200, 140, 240}},
    };
    for (const UnityCase& c : cases) {
        SCOPED_TRACE(c.name);
        QuadUniforms u;
        u.shape = c.shape;
        u.quad = {c.shape[0] - 1, c.shape[1] - 1, c.shape[2] + 2, c.shape[3] + 2};
        u.misc = {0, 1, 0, 0};
        u.srcA = c.srcA;
        u.srcD = c.srcD;
        u.taps = {1, 1, draw::flagUnity | draw::flagAlignedX | draw::flagAlignedY, 0};
        const auto parts = tileParts(u);
        ASSERT_GT(parts.size(), 1u);
        const auto& inner = parts[0].quad;
        // Only the four corner centres of the interior are checked, since they bound the texels
        // that every other interior centre reads.
        for (const double y : {inner[1] + 0.5, inner[1] + inner[3] - 0.5}) {
            for (const double x : {inner[0] + 0.5, inner[0] + inner[2] - 0.5}) {
                // The texel under a centre is the source origin plus the centre's offset into the
                // shape, at one texel per pixel. Example: in the first case the centre 11.5 reads
                // texel 1, whose left neighbour 0 is the first readable one.
                const double tx = std::floor(c.srcA[0] + (x - c.shape[0])), ty = std::floor(c.srcA[1] + (y - c.shape[1]));
                EXPECT_GE(tx - 1, c.srcD[0]) << x << "," << y;
                EXPECT_LT(tx + 1, c.srcD[2]) << x << "," << y;
                EXPECT_GE(ty - 1, c.srcD[1]) << x << "," << y;
                EXPECT_LT(ty + 1, c.srcD[3]) << x << "," << y;
            }
        }
    }
}

TEST(TilePartsInput, OnlyAnInteriorAtFullOpacityIsOpaque) {
    QuadUniforms u;
    u.shape = {0, 0, 100, 100};
    u.quad = {-1, -1, 102, 102};
    const struct {
        float opacity;
        bool interior, opaque;
    } cases[] = {{1, true, true}, {0.999f, true, false}, {1.5f, true, false}, {1, false, false}};
    for (const auto& c : cases) {
        u.misc[1] = c.opacity;
        u.taps[2] = c.interior ? draw::flagInterior : 0;
        EXPECT_EQ(isOpaqueInterior(u), c.opaque) << c.opacity << " " << c.interior;
    }
}

TEST(TilePartsInput, NonFiniteGeometryComesBackWhole) {
    QuadUniforms u;
    u.shape = {0, 0, 100, 100};
    u.quad = {-1, -1, 102, 102};
    // A NaN corner radius is the non-finite value here. The single part keeps the whole quad and
    // gains no interior flag.
    u.misc = {std::nanf(""), 1, 0, 0};
    const auto parts = tileParts(u);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].quad, u.quad);
    EXPECT_EQ(parts[0].taps, u.taps);
}

}  // namespace
}  // namespace zoriva
