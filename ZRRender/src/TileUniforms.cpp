/*
 * Converts a normalised source rectangle of a width by height texture and a destination rectangle
 * into per-tile shader uniforms. Each axis gets its own mapping, whose origin, scale, footprint,
 * readable texel range and tap pairs are packed into the vector slots, with flags for unity and
 * per-axis alignment.
 */
#include "zoriva/render/TileUniforms.hpp"

#include "zoriva/render/AxisMapping.hpp"
#include "zoriva/render/Draw.hpp"

namespace zoriva {

namespace {

float f(double value) { return static_cast<float>(value); }

}  // namespace

std::optional<TileUniforms> surfaceUniforms(const QuadUniforms& base, std::int64_t width,
                                            std::int64_t height, const Rect& srcRect,
                                            const Rect& dstRect, float sharpening,
                                            FilterSpace space) {
    const double W = static_cast<double>(width);
    const double H = static_cast<double>(height);
    // srcRect is in 0..1 texture units; for example x 0.25 of a 400-wide texture starts at texel
    // 100.
    const double sx = srcRect.x * W, lx = srcRect.width * W;
    const double sy = srcRect.y * H, ly = srcRect.height * H;
    const auto x = AxisMapping::make(sx, lx, dstRect.x, dstRect.width);
    const auto y = AxisMapping::make(sy, ly, dstRect.y, dstRect.height);
    if (!x || !y) return std::nullopt;

    const bool isUnity = x->isUnity && y->isUnity;
    const auto xTexels = x->readableTexels(sx, lx, width);
    const auto yTexels = y->readableTexels(sy, ly, height);
    QuadUniforms u = base;
    u.srcA = {f(x->origin), f(y->origin), f(x->scale), f(y->scale)};
    u.srcB = {f(W), f(H), f(x->footprint), f(y->footprint)};
    // Sharpening applies only when both axes map at unity; the filter space is stored as the float
    // of its enum value.
    u.srcC = {isUnity ? sharpening : 0.0f, f(static_cast<double>(space)), 0, 0};
    u.srcD = {f(xTexels.first), f(yTexels.first), f(xTexels.end), f(yTexels.end)};
    const std::int32_t flags = (isUnity ? draw::flagUnity : 0) | (x->isAligned ? draw::flagAlignedX : 0) |
                               (y->isAligned ? draw::flagAlignedY : 0);
    u.taps = {x->pairs, y->pairs, flags, 0};
    return TileUniforms{.uniforms = u, .isUnity = isUnity};
}

}  // namespace zoriva
