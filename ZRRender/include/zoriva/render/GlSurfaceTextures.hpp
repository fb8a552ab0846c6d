// Surface textures on GL. `encoded` is allocated unsized and fed BGRA, so
// the driver keeps the bytes as they are: llvmpipe stores it as B8G8R8A8,
// uploads it with a straight copy and draws a unity tile from it as a plain
// copy. A linear view cannot share that storage, so `linear` is a texture of
// its own: SRGB8_ALPHA8 storage holding the same bytes, read in the right
// order through a swizzle. Context current.
#pragma once

#include "zoriva/render/SurfaceTextures.hpp"

namespace zoriva {

class GlSurfaceTextures final : public SurfaceTextures {
public:
    std::optional<SurfaceViews> make(std::int64_t width, std::int64_t height) override;
    std::uint32_t makeLinear(std::int64_t width, std::int64_t height) override;
    bool upload(const SurfaceViews& views, const Surface::Pixels& pixels, std::int64_t width,
                std::int64_t height) override;
    void release(const SurfaceViews& views) override;
};

}  // namespace zoriva
