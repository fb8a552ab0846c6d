// Surface textures on GL: RGBA8 storage holding the surface's BGRA bytes as
// they are (a straight copy; converting BGRA on upload costs the CPU several
// times more on llvmpipe), read back in the right order through a swizzle on
// both views. `encoded` is the storage itself, `linear` an SRGB8_ALPHA8 view
// of it, because texelFetch ignores a sampler's sRGB decode. Context current.
#pragma once

#include "zoriva/render/SurfaceTextures.hpp"

namespace zoriva {

class GlSurfaceTextures final : public SurfaceTextures {
public:
    std::optional<SurfaceViews> make(std::int64_t width, std::int64_t height) override;
    bool upload(const SurfaceViews& views, const Surface::Pixels& pixels, std::int64_t width,
                std::int64_t height) override;
    void release(const SurfaceViews& views) override;
};

}  // namespace zoriva
