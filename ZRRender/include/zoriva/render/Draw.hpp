// One quad of the Stage pass: which program draws it, what it reads, and its
// uniforms.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <variant>

#include "zoriva/render/QuadUniforms.hpp"
#include "zoriva/render/SurfaceViews.hpp"
#include "zoriva/render/TextTexture.hpp"

namespace zoriva {

namespace draw {

// A captured surface drawn directly.
struct Tile {
    SurfaceViews views{};
    bool operator==(const Tile&) const = default;
};
// A text coverage mask, drawn 1:1 on whole pixels; equal when it is the same texture.
struct Text {
    std::shared_ptr<const TextTexture> texture{};
    bool operator==(const Text&) const = default;
};
// A tile whose pixels were resampled into the scale scratch target first.
struct ScaledTile { bool operator==(const ScaledTile&) const = default; };
// Fills, borders and hatching.
struct Shape { bool operator==(const Shape&) const = default; };
struct Shadow { bool operator==(const Shadow&) const = default; };

// Shape modes, in `misc.z`.
inline constexpr float shapeSolid = 0;
inline constexpr float shapeHatch = 1;

// Flags in `taps[2]`.
inline constexpr std::int32_t flagUnity = 1;     // both axes 1:1 on whole texels
inline constexpr std::int32_t flagAlignedX = 2;  // every x footprint starts on a texel boundary
inline constexpr std::int32_t flagAlignedY = 4;  // the same on y
inline constexpr std::int32_t flagInterior = 8;  // the quad lies wholly inside the shape, clear of its edge

}  // namespace draw

struct Draw {
    using Kind = std::variant<draw::Tile, draw::Text, draw::ScaledTile, draw::Shape, draw::Shadow>;

    Kind kind{};
    QuadUniforms uniforms{};

    bool operator==(const Draw&) const = default;
};

namespace draw {
std::ostream& operator<<(std::ostream& out, const Draw::Kind& kind);
}  // namespace draw

std::ostream& operator<<(std::ostream& out, const Draw& draw);

}  // namespace zoriva
