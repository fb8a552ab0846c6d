// The two GL texture views of one surface's texture: `encoded` reads the
// stored sRGB values (RGBA8, filterable), `packed` reads each texel whole as
// one 32-bit word (R32UI: B in the low byte, then G, R, A), which the area
// filter reads without the driver's format conversion and decodes to linear
// light itself. Zero names no texture.
#pragma once

#include <cstdint>
#include <ostream>

namespace zoriva {

struct SurfaceViews {
    std::uint32_t encoded = 0;
    std::uint32_t packed = 0;

    bool operator==(const SurfaceViews&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SurfaceViews& views);

}  // namespace zoriva
