#include "zoriva/render/TileParts.hpp"

#include <algorithm>
#include <cmath>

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

}  // namespace

std::vector<QuadUniforms> tileParts(const QuadUniforms& tile) {
    // Pixel centres this far inside the shape have full coverage, lie past the
    // rounded corners and the frame band, and are far from the hairline.
    const double inset = std::max({double(tile.misc[0]), double(tile.misc2[2]), 0.0}) + 1;
    const Box shape = boxOf(tile.shape), quad = boxOf(tile.quad);
    const Box inner{std::ceil(std::max(shape.left + inset, quad.left)),
                    std::ceil(std::max(shape.top + inset, quad.top)),
                    std::floor(std::min(shape.right - inset, quad.right)),
                    std::floor(std::min(shape.bottom - inset, quad.bottom))};
    if (!finite(tile.shape) || !finite(tile.quad) || !finite(tile.misc) || !finite(tile.misc2) ||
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
