/*
 * Checks AxisMapping::make on representative spans and its rejection of degenerate ones. It also
 * checks the texel range readableTexels lets a tile read, and surfaceUniforms, which combines an x
 * and a y mapping into one tile's QuadUniforms. Each MappingCase passes its four numbers to make
 * in the order s, L, d, D and compares every field of the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "zoriva/render/AxisMapping.hpp"
#include "zoriva/render/Draw.hpp"
#include "zoriva/render/TileUniforms.hpp"

namespace zoriva {
namespace {

struct MappingCase {
    const char* name;
    double s, L, d, D;
    AxisMapping expected;
};

void PrintTo(const MappingCase& c, std::ostream* out) { *out << c.name; }

class AxisMappings : public ::testing::TestWithParam<MappingCase> {};

TEST_P(AxisMappings, MapsTheSpanAsSpecified) {
    const MappingCase& c = GetParam();
    const auto mapping = AxisMapping::make(c.s, c.L, c.d, c.D);
    ASSERT_TRUE(mapping);
    EXPECT_NEAR(mapping->origin, c.expected.origin, 1e-9) << *mapping;
    EXPECT_NEAR(mapping->scale, c.expected.scale, 1e-9) << *mapping;
    EXPECT_NEAR(mapping->footprint, c.expected.footprint, 1e-9) << *mapping;
    EXPECT_EQ(mapping->pairs, c.expected.pairs) << *mapping;
    EXPECT_EQ(mapping->isAligned, c.expected.isAligned) << *mapping;
    EXPECT_EQ(mapping->isUnity, c.expected.isUnity) << *mapping;
}

// From the cases: a span landing within one pixel of its own length is copied 1:1, and a whole
// ratio starting on a texel boundary is aligned. A ratio that is not whole, such as 3840 / 1919
// (about 2.001), or one that starts off the grid uses two pairs and is not aligned. At 40:1 the
// footprint stays at 31, as for 31:1, and both use 16 pairs.
INSTANTIATE_TEST_SUITE_P(
    Spans, AxisMappings,
    ::testing::Values(
        // 1:1 within two pixels: a copy whose source centre lands on the destination centre.
        MappingCase{"OneToOne", 0, 1920, 0, 1920, {0, 1, 1, 1, true, true}},
        MappingCase{"OnePixelNarrower", 0, 1920, 0, 1919, {1, 1, 1, 1, true, true}},
        MappingCase{"OnePixelWider", 0, 1920, 0, 1921, {-1, 1, 1, 1, true, true}},
        MappingCase{"FractionalDestination", 0, 100, 10.3, 100, {0.3, 1, 1, 1, true, true}},
        // Whole 2:1 from a texel boundary: one pair, each texel weighted a half.
        MappingCase{"HalfFromBoundary", 0, 3840, 0, 1920, {0, 2, 2, 1, true, false}},
        MappingCase{"NotQuiteHalf", 0, 3840, 0, 1919, {0, 3840.0 / 1919, 3840.0 / 1919, 2, false, false}},
        MappingCase{"WholeButOffTheGrid", 0.5, 200, 0, 100, {0.5, 2, 2, 2, false, false}},
        MappingCase{"FortyToOne", 0, 4000, 0, 100, {0, 40, 31, 16, false, false}},
        MappingCase{"ThirtyOneToOne", 0, 3100, 0, 100, {0, 31, 31, 16, true, false}},
        MappingCase{"Enlarging", 10, 50, 0, 100, {10, 0.5, 1, 1, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each span has a zero or negative length, or a NaN or infinite value, and make must return no
// mapping for it.
TEST(AxisMapping, DegenerateSpansHaveNoMapping) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double spans[][4] = {{0, 0, 0, 10}, {0, 10, 0, 0}, {0, -5, 0, 10}, {0, 10, 0, -1},
                               {nan, 10, 0, 10}, {0, 10, inf, 10}, {0, inf, 0, 10}, {0, 10, 0, nan}};
    for (const auto& span : spans) {
        EXPECT_FALSE(AxisMapping::make(span[0], span[1], span[2], span[3]))
            << span[0] << " " << span[1] << " " << span[2] << " " << span[3];
    }
}

struct TexelsCase {
    const char* name;
    double s, L;
    std::int64_t limit;
    bool unity;
    AxisMapping::Texels expected;
};

// Away from unity, the crop [s, s + L) rounds outwards to whole texels, ignoring overshoots of a
// few ten-millionths (20.0000005 still ends at 30). The result is clamped to [0, limit] and keeps
// at least one texel. A unity mapping reads the whole texture whatever the crop.
TEST(AxisMapping, ReadableTexelsAreTheCropRoundedOutwardsWithinTheTexture) {
    const TexelsCase cases[] = {
        {"UnityReadsEverything", 10, 20, 64, true, {0, 64}},
        {"WholeCrop", 10, 20, 64, false, {10, 30}},
        {"FractionalCropRoundsOut", 10.25, 19.5, 64, false, {10, 30}},
        {"JustPastABoundaryStaysOut", 10, 20.0000005, 64, false, {10, 30}},
        {"JustBeforeABoundaryStaysOut", 9.9999995, 20, 64, false, {10, 30}},
        {"NeverPastTheTexture", 60, 10, 64, false, {60, 64}},
        {"AtLeastOneTexel", 63.9999999, 0.0000001, 64, false, {63, 64}},
        {"StartBeforeTheTexture", -5, 10, 64, false, {0, 5}},
    };
    for (const TexelsCase& c : cases) {
        // Only isUnity is set; every other field keeps its default.
        AxisMapping mapping;
        mapping.isUnity = c.unity;
        EXPECT_EQ(mapping.readableTexels(c.s, c.L, c.limit), c.expected) << c.name;
    }
}

TEST(TileUniforms, FillTheSourceFieldsFromBothAxes) {
    QuadUniforms base;
    base.misc = {4, 0.5f, 0, 0};
    // A 3840 x 2160 texture read whole into 1920 x 1080 is the whole 2:1 case on each axis: scale
    // 2, footprint 2, one pair, aligned, as in HalfFromBoundary.
    const auto tile = surfaceUniforms(base, 3840, 2160, {0, 0, 1, 1}, {0, 0, 1920, 1080}, 0.7f, FilterSpace::linear);
    ASSERT_TRUE(tile);
    EXPECT_FALSE(tile->isUnity);
    const QuadUniforms& u = tile->uniforms;
    EXPECT_EQ(u.misc, base.misc);
    EXPECT_EQ(u.srcA, (QuadUniforms::Vec4{0, 0, 2, 2}));
    EXPECT_EQ(u.srcB, (QuadUniforms::Vec4{3840, 2160, 2, 2}));
    // The texture size appears in srcB and again in srcD.
    EXPECT_EQ(u.srcC, (QuadUniforms::Vec4{0, 1, 0, 0}));  // sharpening applies to unity tiles only
    EXPECT_EQ(u.srcD, (QuadUniforms::Vec4{0, 0, 3840, 2160}));
    // One pair per axis in the first two taps, and both aligned flags in the third.
    EXPECT_EQ(u.taps, (std::array<std::int32_t, 4>{1, 1, draw::flagAlignedX | draw::flagAlignedY, 0}));
}

TEST(TileUniforms, UnityNeedsBothAxesAndCarriesTheSharpening) {
    // Each axis is within one pixel of 1:1 (800 onto 801, 600 onto 599), so the tile is unity and
    // takes the 0.7 sharpening.
    const auto unity = surfaceUniforms({}, 800, 600, {0, 0, 1, 1}, {5, 5, 801, 599}, 0.7f, FilterSpace::gamma);
    ASSERT_TRUE(unity);
    EXPECT_TRUE(unity->isUnity);
    EXPECT_EQ(unity->uniforms.taps[2], draw::flagUnity | draw::flagAlignedX | draw::flagAlignedY);
    EXPECT_FLOAT_EQ(unity->uniforms.srcC[0], 0.7f);

    // Only x is 1:1; y halves 600 onto 300, so the tile is not unity and its flag stays clear.
    const auto halfUnity = surfaceUniforms({}, 800, 600, {0, 0, 1, 1}, {0, 0, 800, 300}, 0.7f, FilterSpace::gamma);
    ASSERT_TRUE(halfUnity);
    EXPECT_FALSE(halfUnity->isUnity);
    EXPECT_EQ(halfUnity->uniforms.taps[2] & draw::flagUnity, 0);
    // A crop with zero height yields no uniforms at all.
    EXPECT_FALSE(surfaceUniforms({}, 800, 600, {0, 0, 1, 0}, {0, 0, 800, 300}, 0, FilterSpace::gamma));
}

}  // namespace
}  // namespace zoriva
