// Makes, fills and releases the textures of one surface for the surface
// texture cache; the compositor's is GL, tests use a fake.
#pragma once

#include <cstdint>
#include <optional>

#include "zoriva/foundation/Surface.hpp"
#include "zoriva/render/SurfaceViews.hpp"

namespace zoriva {

class SurfaceTextures {
public:
    virtual ~SurfaceTextures() = default;

    // The encoded texture for a width x height surface, no linear one yet;
    // none when refused.
    virtual std::optional<SurfaceViews> make(std::int64_t width, std::int64_t height) = 0;
    // A linear-light texture of that size; 0 when refused.
    virtual std::uint32_t makeLinear(std::int64_t width, std::int64_t height) = 0;
    // Copies BGRA pixels into every texture of `views`; false when refused.
    virtual bool upload(const SurfaceViews& views, const Surface::Pixels& pixels,
                        std::int64_t width, std::int64_t height) = 0;
    virtual void release(const SurfaceViews& views) = 0;
};

}  // namespace zoriva
