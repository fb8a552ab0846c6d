// The textures of one surface: `encoded` reads the stored sRGB values,
// `linear` decodes them to linear light. Zero names no texture; `linear` is
// made only for a surface that some draw filters in linear light.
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
