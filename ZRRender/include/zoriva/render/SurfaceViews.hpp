// The two GL texture views of one surface's texture: `encoded` reads the
// stored sRGB values (RGBA8), `linear` decodes them to linear light
// (SRGB8_ALPHA8). Zero names no texture.
#pragma once

#include <cstdint>
#include <ostream>

namespace zoriva {

struct SurfaceViews {
    std::uint32_t encoded = 0;
    std::uint32_t linear = 0;

    bool operator==(const SurfaceViews&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SurfaceViews& views);

}  // namespace zoriva
