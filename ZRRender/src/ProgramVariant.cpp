/*
 * Derives the shader variant a draw needs from the values packed into its QuadUniforms. It matches
 * that variant against variants already built, and renders a variant as preprocessor defines and a
 * readable name. The tile and prescale helpers read the filter space from srcC[1] and the per-axis
 * pair counts from taps; the surround helper reads its tap count from taps[3]. Pair counts are
 * rounded up to the compiled set, and covers lets a variant with more pairs stand in for one
 * needing fewer when every other field is equal.
 */
#include "zoriva/render/ProgramVariant.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "zoriva/render/AxisMapping.hpp"
#include "zoriva/render/Draw.hpp"
#include "zoriva/render/TileParts.hpp"

namespace zoriva {

namespace {

// The ascending pair counts that variants are compiled with; the last must equal
// AxisMapping::maxPairs.
constexpr std::array<std::int32_t, 8> pairCounts{1, 2, 3, 4, 6, 8, 12, 16};
static_assert(pairCounts.back() == AxisMapping::maxPairs);

constexpr std::int32_t maxSurroundTaps = 8;

FilterSpace spaceOf(float value) {
    // Written as !(>=) so that NaN also selects gamma. Below 0.5 gives gamma, [0.5, 1.5) gives
    // linear, and anything higher gives adaptive; for example 1.0 is linear and 2.0 is adaptive.
    if (!(value >= 0.5f)) return FilterSpace::gamma;
    return value < 1.5f ? FilterSpace::linear : FilterSpace::adaptive;
}

ProgramVariant resampling(const QuadUniforms& u) {
    return {.space = spaceOf(u.srcC[1]), .pairsX = compiledPairs(u.taps[0]), .pairsY = compiledPairs(u.taps[1])};
}

std::string define(const char* name, std::int32_t value) {
    return std::string("#define ") + name + " " + std::to_string(value) + "\n";
}

}  // namespace

std::int32_t compiledPairs(std::int32_t pairs) {
    // Rounds up to the next compiled count, with values below 1 treated as 1. The search stops
    // before the last entry, so any larger input lands on that entry and the dereference stays
    // valid. Examples: 5 gives 6, 12 gives 12, 13 and 40 both give 16, and 0 gives 1.
    return *std::lower_bound(pairCounts.begin(), pairCounts.end() - 1, std::max(pairs, 1));
}

ProgramVariant tileVariant(const QuadUniforms& u) {
    // taps[2] carries the draw flags.
    const bool interior = (u.taps[2] & draw::flagInterior) != 0;
    if ((u.taps[2] & draw::flagUnity) != 0) {
        // Unity tiles skip the resampling fields. A positive srcC[0] turns on sharpening, and only
        // an unsharpened opaque interior becomes a plain copy.
        const bool sharpened = u.srcC[0] > 0;
        return {.unity = true, .sharpened = sharpened, .interior = interior,
                .copy = !sharpened && isOpaqueInterior(u)};
    }
    ProgramVariant variant = resampling(u);
    variant.interior = interior;
    return variant;
}

ProgramVariant prescaleVariant(const QuadUniforms& u) { return resampling(u); }

ProgramVariant surroundVariant(const QuadUniforms& u) {
    return {.surroundTaps = std::clamp(u.taps[3], 1, maxSurroundTaps)};
}

bool covers(const ProgramVariant& built, const ProgramVariant& wanted) {
    // Every field except the pair counts must be equal, and the built counts must be at least the
    // wanted ones. For example, built 4x8 covers wanted 3x8 but not 4x12.
    ProgramVariant widened = wanted;
    widened.pairsX = built.pairsX;
    widened.pairsY = built.pairsY;
    return widened == built && built.pairsX >= wanted.pairsX && built.pairsY >= wanted.pairsY;
}

std::optional<ProgramVariant> cheapestCovering(const ProgramVariant& wanted, std::span<const ProgramVariant> built) {
    std::optional<ProgramVariant> cheapest;
    for (const ProgramVariant& candidate : built) {
        if (!covers(candidate, wanted)) continue;
        // Cost is pairsX times pairsY, and ties keep the earlier candidate. The result is empty
        // when nothing covers.
        if (!cheapest || candidate.pairsX * candidate.pairsY < cheapest->pairsX * cheapest->pairsY) cheapest = candidate;
    }
    return cheapest;
}

// Flags appear only when set. The numeric values are always defined, because the shared shader
// text uses them in #if tests and array sizes.
std::string ProgramVariant::defines() const {
    std::string text;
    if (unity) text += "#define ZR_UNITY 1\n";
    if (sharpened) text += "#define ZR_SHARPEN 1\n";
    if (interior) text += "#define ZR_INTERIOR 1\n";
    if (copy) text += "#define ZR_COPY 1\n";
    text += define("ZR_SPACE", static_cast<std::int32_t>(space));
    text += define("ZR_PAIRS_X", pairsX);
    text += define("ZR_PAIRS_Y", pairsY);
    text += define("ZR_SURROUND_TAPS", surroundTaps);
    return text;
}

std::string ProgramVariant::name() const {
    // Example: an area variant with space 1, 4x6 pairs, one surround tap and interior set is named
    // "area_s1_4x6_n1_inner".
    std::string text = unity ? (sharpened ? "unity_sharp" : "unity") : "area";
    text += "_s" + std::to_string(static_cast<int>(space)) + "_" + std::to_string(pairsX) + "x" +
            std::to_string(pairsY) + "_n" + std::to_string(surroundTaps);
    if (interior) text += "_inner";
    if (copy) text += "_copy";
    return text;
}

std::ostream& operator<<(std::ostream& out, const ProgramVariant& variant) {
    return out << "ProgramVariant(" << variant.name() << ")";
}

}  // namespace zoriva
