// The uniform block of every quad the compositor draws, passed by value to
// both shader stages; the shader source declares the same block field for
// field (std140: sixteen vec4 then one ivec4, 272 bytes).
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <type_traits>

namespace zoriva {

struct QuadUniforms {
    using Vec4 = std::array<float, 4>;

    Vec4 quad{};        // rasterised rectangle x, y, w, h in pixels of the target
    Vec4 shape{};       // the rounded rectangle drawn: x, y, w, h in canvas pixels
    Vec4 canvas{};      // target width, height, 1/width, 1/height
    Vec4 color{};       // fill, straight sRGB plus alpha
    Vec4 color2{};      // hatch line or inner border
    Vec4 frameColor{};  // identity frame, straight sRGB; alpha is its strength
    Vec4 hairColor{};   // hairline just outside the edge
    Vec4 misc{};        // corner radius, opacity, shape mode, band (inner border) width
    Vec4 misc2{};       // hatch pitch (shadow: blur sigma), hatch line width, frame width, hairline width
    Vec4 srcA{};        // texel at the shape origin (x, y); texels per canvas pixel (x, y)
    Vec4 srcB{};        // texture size (w, h); filter footprint in texels (x, y)
    Vec4 srcC{};        // sharpening, filter space, surround block size, surround tap pitch
    Vec4 srcD{};        // readable texels: first (x, y), one past the last (x, y)
    Vec4 offset{};      // scratch passes: target pixel + (x, y) is the canvas pixel; (z, w) tile origin
    Vec4 mapA{};        // surround map texel = canvas pixel * (z, w) + (x, y)
    Vec4 mapB{};        // surround map clamp: min x, min y, max x, max y in map texels
    std::array<std::int32_t, 4> taps{};  // tap pairs x, tap pairs y, flags, surround taps per axis

    bool operator==(const QuadUniforms&) const = default;
};

static_assert(sizeof(QuadUniforms) == 272);
static_assert(std::is_standard_layout_v<QuadUniforms> && std::is_trivially_copyable_v<QuadUniforms>);

std::ostream& operator<<(std::ostream& out, const QuadUniforms& uniforms);

}  // namespace zoriva
