/*
 * Works out how one axis of a source span (start s, length L texels) maps onto a destination span
 * (start d, length D pixels). `make` chooses the case: a unity copy when the lengths differ by at
 * most two, a plain scale when magnifying, or a reduction whose footprint and pair count follow
 * the ratio. `readableTexels` then gives the texel range a draw on that mapping may read.
 */
#include "zoriva/render/AxisMapping.hpp"

#include <algorithm>
#include <cmath>

namespace zoriva {

namespace {

// The first tolerance lets drift below a thousandth of a texel over the whole destination still
// count as a whole ratio. The second keeps a span end lying a hair past a texel boundary from
// pulling in one more texel.
constexpr double wholeTolerance = 0.001;
constexpr double edgeTolerance = 0.000001;
// A footprint of this many texels fills all sixteen pairs.
constexpr double widestFootprint = 2 * AxisMapping::maxPairs - 1;

bool finite(double value) { return std::isfinite(value); }

// Centres the source span on the destination and rounds the offset to whole texels, so each pixel
// reads exactly one texel. Example: s 0, L 101, d 10, D 100 gives round(50.5 - 60) = -10, so the
// origin is 0.
AxisMapping unity(double s, double L, double d, double D) {
    // std::round rounds halves away from zero.
    return {.origin = d + std::round(s + L / 2 - (d + D / 2)),
            .scale = 1,
            .footprint = 1,
            .pairs = 1,
            .isAligned = true,
            .isUnity = true};
}

AxisMapping reduction(double s, double d, double D, double r) {
    const double R = std::round(r);
    const double s0 = s + r * (std::ceil(d - 0.5) - d);
    // Whole when r stays near the integer R across all D pixels and the first pixel's source
    // position falls on a texel edge. Each pixel then averages exactly R texels with R + 1 taps;
    // otherwise it takes ceil(r) + 2 taps, so r 2.5 gives 5 taps and 2 pairs.
    const bool whole = D * std::abs(r - R) < wholeTolerance && std::abs(s0 - std::round(s0)) < wholeTolerance;
    AxisMapping mapping{.origin = s};
    double n = 0;
    if (whole) {
        n = R + 1;
        mapping.scale = mapping.footprint = R;
        mapping.isAligned = true;
    } else {
        n = std::ceil(r) + 2;
        mapping.scale = mapping.footprint = r;
    }
    // Past the pair limit, the footprint is clamped to the widest the pairs can cover, and the
    // mapping stops being aligned.
    if (n < 2 * AxisMapping::maxPairs + 2) {
        mapping.pairs = static_cast<std::int32_t>(n) / 2;
    } else {
        mapping.pairs = AxisMapping::maxPairs;
        mapping.footprint = widestFootprint;
        mapping.isAligned = false;
    }
    return mapping;
}

}  // namespace

std::optional<AxisMapping> AxisMapping::make(double s, double L, double d, double D) {
    if (!finite(L) || !finite(D) || L <= 0 || D <= 0 || !finite(s) || !finite(d)) return std::nullopt;
    if (std::abs(L - D) <= 2) return unity(s, L, d, D);
    const double r = L / D;
    // Magnification reads through one pair with a footprint of one texel.
    if (r <= 1) return AxisMapping{.origin = s, .scale = r, .footprint = 1, .pairs = 1};
    return reduction(s, d, D, r);
}

AxisMapping::Texels AxisMapping::readableTexels(double srcStart, double srcLength,
                                                std::int64_t limit) const {
    const double N = static_cast<double>(limit);
    if (isUnity) return {.first = 0, .end = std::max(N, 1.0)};
    // The first texel is clamped into the surface, and the end stays between first + 1 and the
    // limit. Example: start 2, length 3, limit 10 gives texels 2 up to 5.
    const double first = std::clamp(std::floor(srcStart + edgeTolerance), 0.0, std::max(N - 1, 0.0));
    const double touched = std::ceil(srcStart + srcLength - edgeTolerance);
    return {.first = first, .end = std::min(std::max(N, first + 1), std::max(first + 1, touched))};
}

std::ostream& operator<<(std::ostream& out, const AxisMapping& mapping) {
    return out << "AxisMapping(origin " << mapping.origin << ", scale " << mapping.scale
               << ", footprint " << mapping.footprint << ", pairs " << mapping.pairs
               << (mapping.isAligned ? ", aligned" : "") << (mapping.isUnity ? ", unity" : "")
               << ")";
}

}  // namespace zoriva
