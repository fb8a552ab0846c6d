/*
 * Checks the pure functions that turn a quad's uniforms into a ProgramVariant, the record of which
 * compiled shader form a draw needs. Pair counts are rounded up to the compiled set, and tile,
 * prescale and surround jobs each keep only the fields their program reads. A wanted variant is
 * matched to the cheapest built one that covers it. Every distinct variant must also get its own
 * name and its own generated fragment source.
 */
#include <gtest/gtest.h>

#include "zoriva/render/Draw.hpp"
#include "zoriva/render/ProgramVariant.hpp"
#include "zoriva/render/ShaderSource.hpp"

namespace zoriva {
namespace {

TEST(ProgramVariant, PairsRoundUpToACompiledCount) {
    // The cases give the compiled set as 1, 2, 3, 4, 6, 8, 12 and 16. Counts below 1, such as -3
    // and 0, become 1. Other counts round up to the next member, so 5 gives 6 and 9 gives 12.
    // Anything above 16, such as 40, is held at 16.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {-3, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 6}, {6, 6}, {7, 8}, {9, 12}, {13, 16}, {16, 16}, {40, 16}};
    for (const auto& [pairs, compiled] : cases) EXPECT_EQ(compiledPairs(pairs), compiled) << pairs;
}

// The variant functions read sharpening from srcC[0], the filter space index from srcC[1], pairs
// per axis from taps[0] and taps[1], and draw flags from taps[2].
QuadUniforms tileUniforms(std::int32_t flags, float sharpening, float space, std::int32_t pairsX,
                          std::int32_t pairsY) {
    QuadUniforms u;
    u.srcC = {sharpening, space, 0, 0};
    u.taps = {pairsX, pairsY, flags, 0};
    return u;
}

// The tile cases treat misc[1] = 1 as an opaque tile, and copy depends on it.
QuadUniforms opaque(QuadUniforms u) {
    u.misc[1] = 1;
    return u;
}

struct TileCase {
    const char* name;
    QuadUniforms uniforms;
    ProgramVariant expected;
};

TEST(ProgramVariant, TileQuadsSelectTheirCompiledForm) {
    using enum FilterSpace;
    // Unity overrides both space and pairs. Copy is expected only for an opaque, unsharpened unity
    // interior. Space index 0 reads as gamma, 1 as linear and 2 as adaptive, and -4 falls back to
    // gamma. A reduction never carries sharpened, and flagAlignedX leaves no trace in the variant.
    const TileCase cases[] = {
        {"unity ignores space and taps", tileUniforms(draw::flagUnity, 0, 1, 5, 5), {.unity = true}},
        {"sharpened unity", tileUniforms(draw::flagUnity, 0.4f, 0, 1, 1), {.unity = true, .sharpened = true}},
        {"faded unity interior", tileUniforms(draw::flagUnity | draw::flagInterior, 0, 0, 1, 1),
         {.unity = true, .interior = true}},
        {"opaque unity interior is a copy", opaque(tileUniforms(draw::flagUnity | draw::flagInterior, 0, 0, 1, 1)),
         {.unity = true, .interior = true, .copy = true}},
        {"opaque unity edge is no copy", opaque(tileUniforms(draw::flagUnity, 0, 0, 1, 1)), {.unity = true}},
        {"opaque sharpened interior is no copy",
         opaque(tileUniforms(draw::flagUnity | draw::flagInterior, 0.4f, 0, 1, 1)),
         {.unity = true, .sharpened = true, .interior = true}},
        {"gamma reduction", tileUniforms(draw::flagAlignedX, 0, 0, 3, 2), {.space = gamma, .pairsX = 3, .pairsY = 2}},
        {"linear, rounded up", tileUniforms(0, 0, 1, 5, 9), {.space = linear, .pairsX = 6, .pairsY = 12}},
        {"adaptive interior", tileUniforms(draw::flagInterior, 0, 2, 1, 1),
         {.interior = true, .space = adaptive, .pairsX = 1, .pairsY = 1}},
        {"sharpening never reaches a reduction", tileUniforms(0, 0.5f, 0, 2, 2), {.pairsX = 2, .pairsY = 2}},
        {"a space out of range reads as gamma", tileUniforms(0, 0, -4, 1, 1), {}},
    };
    for (const TileCase& c : cases) EXPECT_EQ(tileVariant(c.uniforms), c.expected) << c.name;
}

TEST(ProgramVariant, ScratchJobsTakeOnlyWhatTheirProgramReads) {
    // Pairs 7 by 3 with space 2, the interior flag and sharpening 0.5. The prescale variant keeps
    // the space and rounds 7 up to 8, but drops interior and sharpening. The surround variant
    // keeps only the tap count in taps[3].
    QuadUniforms job = tileUniforms(draw::flagInterior, 0.5f, 2, 7, 3);
    job.taps[3] = 4;
    EXPECT_EQ(prescaleVariant(job), (ProgramVariant{.space = FilterSpace::adaptive, .pairsX = 8, .pairsY = 3}));
    EXPECT_EQ(surroundVariant(job), (ProgramVariant{.surroundTaps = 4}));
    // A tap count of zero still selects a surround program with one tap.
    job.taps[3] = 0;
    EXPECT_EQ(surroundVariant(job).surroundTaps, 1);
}

struct CoveringCase {
    const char* name;
    ProgramVariant wanted;
    std::optional<ProgramVariant> expected;
};

// A built variant stands in for a wanted one only when it draws the same
// picture: the same program in every respect, with no fewer pairs on either axis.
TEST(ProgramVariant, TheCheapestBuiltVariantThatCoversStandsIn) {
    using enum FilterSpace;
    // Both the 3x3 and 2x2 plain variants cover a 1x2 request. The 2x2 is the cheaper and is the
    // one expected. The 8x2 is the only one long enough on x for a 6x2 request.
    const ProgramVariant built[] = {
        {.pairsX = 3, .pairsY = 3}, {.pairsX = 2, .pairsY = 2}, {.pairsX = 8, .pairsY = 2},
        {.interior = true, .pairsX = 3, .pairsY = 3}, {.space = linear, .pairsX = 6, .pairsY = 6},
        {.unity = true}, {.surroundTaps = 4}};
    // std::nullopt means no built variant covers the wanted one. In that case, 3x4 fails because
    // every plain variant has at most 3 pairs on y.
    const CoveringCase cases[] = {
        {"itself", {.pairsX = 2, .pairsY = 2}, ProgramVariant{.pairsX = 2, .pairsY = 2}},
        {"the smaller of two covering", {.pairsX = 1, .pairsY = 2}, ProgramVariant{.pairsX = 2, .pairsY = 2}},
        {"wider on one axis", {.pairsX = 3, .pairsY = 1}, ProgramVariant{.pairsX = 3, .pairsY = 3}},
        {"only a long one covers", {.pairsX = 6, .pairsY = 2}, ProgramVariant{.pairsX = 8, .pairsY = 2}},
        {"too many pairs on y", {.pairsX = 3, .pairsY = 4}, std::nullopt},
        {"the edge treatment must match", {.interior = true, .pairsX = 2, .pairsY = 3},
         ProgramVariant{.interior = true, .pairsX = 3, .pairsY = 3}},
        {"the space must match", {.space = adaptive, .pairsX = 2, .pairsY = 2}, std::nullopt},
        {"another space covers its own", {.space = linear, .pairsX = 4, .pairsY = 1},
         ProgramVariant{.space = linear, .pairsX = 6, .pairsY = 6}},
        {"a unity read is no reduction", {.unity = true, .sharpened = true}, std::nullopt},
        {"surround taps must match", {.surroundTaps = 2}, std::nullopt},
    };
    for (const CoveringCase& c : cases) EXPECT_EQ(cheapestCovering(c.wanted, built), c.expected) << c.name;
}

TEST(ProgramVariant, NamesAndSourcesTellVariantsApart) {
    // Each entry differs from the default in exactly one field, and the default itself is
    // included.
    const ProgramVariant variants[] = {
        {}, {.unity = true}, {.unity = true, .sharpened = true}, {.interior = true},
        {.space = FilterSpace::linear}, {.pairsX = 2}, {.pairsY = 2}, {.surroundTaps = 4}};
    for (const auto& a : variants) {
        for (const auto& b : variants) {
            // Pairs of a variant with itself are skipped, so only distinct variants are compared.
            if (a == b) continue;
            EXPECT_NE(a.name(), b.name()) << a << " " << b;
            EXPECT_NE(ShaderSource::stageSource("zr_tile_fragment", a), ShaderSource::stageSource("zr_tile_fragment", b))
                << a << " " << b;
        }
    }
}

}  // namespace
}  // namespace zoriva
