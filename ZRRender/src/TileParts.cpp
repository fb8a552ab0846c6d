#include "zoriva/render/TileParts.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "zoriva/render/Draw.hpp"

namespace zoriva {

namespace {

struct Box {
    double left, top, right, bottom;
};

Box boxOf(const QuadUniforms::Vec4& r) { return {r[0], r[1], r[0] + r[2], r[1] + r[3]}; }

QuadUniforms::Vec4 vec(const Box& b) {
    return {float(b.left), float(b.top), float(b.right - b.left), float(b.bottom - b.top)};
}

bool finite(const QuadUniforms::Vec4& v) {
    return std::all_of(v.begin(), v.end(), [](float value) { return std::isfinite(value); });
}

// Where a unity tile reads texels at least `unityMargin` inside its readable
// ones: a unity interior reads there, and one texel around for sharpening,
// without clamping. Canvas pixels; the whole plane for other tiles.
Box unityReads(const QuadUniforms& tile) {
    constexpr double unityMargin = 2;
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    if ((tile.taps[2] & draw::flagUnity) == 0) return {-unbounded, -unbounded, unbounded, unbounded};
    // Texel coordinate c = srcA.xy + (p - shape.xy) for pixel centre p.
    const double dx = double(tile.shape[0]) - tile.srcA[0], dy = double(tile.shape[1]) - tile.srcA[1];
    return {tile.srcD[0] + dx + unityMargin, tile.srcD[1] + dy + unityMargin, tile.srcD[2] + dx - unityMargin,
            tile.srcD[3] + dy - unityMargin};
}

bool unitScale(const QuadUniforms& tile) {
    return (tile.taps[2] & draw::flagUnity) == 0 || (tile.srcA[2] == 1 && tile.srcA[3] == 1);
}

}  // namespace

std::vector<QuadUniforms> tileParts(const QuadUniforms& tile) {
    // Pixel centres this far inside the shape have full coverage, lie past the
    // rounded corners and the frame band, and are far from the hairline.
    const double inset = std::max({double(tile.misc[0]), double(tile.misc2[2]), 0.0}) + 1;
    const Box shape = boxOf(tile.shape), quad = boxOf(tile.quad), reads = unityReads(tile);
    const Box inner{std::ceil(std::max({shape.left + inset, quad.left, reads.left})),
                    std::ceil(std::max({shape.top + inset, quad.top, reads.top})),
                    std::floor(std::min({shape.right - inset, quad.right, reads.right})),
                    std::floor(std::min({shape.bottom - inset, quad.bottom, reads.bottom}))};
    if (!finite(tile.shape) || !finite(tile.quad) || !finite(tile.misc) || !finite(tile.misc2) ||
        !finite(tile.srcA) || !finite(tile.srcD) || !unitScale(tile) ||
        !(inner.right > inner.left && inner.bottom > inner.top)) {
        return {tile};
    }
    std::vector<QuadUniforms> parts{tile};
    parts[0].quad = vec(inner);
    parts[0].taps[2] |= draw::flagInterior;
    const Box bands[] = {
        {quad.left, quad.top, quad.right, inner.top},
        {quad.left, inner.bottom, quad.right, quad.bottom},
        {quad.left, inner.top, inner.left, inner.bottom},
        {inner.right, inner.top, quad.right, inner.bottom},
    };
    for (const Box& band : bands) {
        if (!(band.right > band.left && band.bottom > band.top)) continue;
        parts.push_back(tile);
        parts.back().quad = vec(band);
    }
    return parts;
}

bool isOpaqueInterior(const QuadUniforms& part) {
    return (part.taps[2] & draw::flagInterior) != 0 && part.misc[1] == 1.0f;
}

}  // namespace zoriva
