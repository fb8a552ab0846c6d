// The uniforms that draw a captured surface onto its tile: the per-axis
// mappings turned into the source fields of the uniform block.
#pragma once

#include <cstdint>
#include <optional>

#include "zoriva/foundation/Rect.hpp"
#include "zoriva/render/FilterSpace.hpp"
#include "zoriva/render/QuadUniforms.hpp"

namespace zoriva {

struct TileUniforms {
    QuadUniforms uniforms{};
    bool isUnity = false;  // both axes 1:1: a straight copy, never resampled

    bool operator==(const TileUniforms&) const = default;
};

// `base` holds the tile's shape, edge and opacity; the source fields are
// filled from a surface of `width` x `height` texels, the normalised crop
// `srcRect` and the canvas rectangle `dstRect`. `sharpening` applies to unity
// tiles only. None when either axis is degenerate.
std::optional<TileUniforms> surfaceUniforms(const QuadUniforms& base, std::int64_t width,
                                            std::int64_t height, const Rect& srcRect,
                                            const Rect& dstRect, float sharpening,
                                            FilterSpace space);

}  // namespace zoriva
