// A picture the compositor rendered: a Surface whose pixels live in a GL
// texture of the compositor's share group, allocated unsized and fed BGRA
// (B8G8R8A8 on llvmpipe: unity tiles are blitted into it, and reading it
// back as BGRA is a straight copy). Texture row 0 is the picture's
// top row (canvas space is y-down), so a window surface presents it flipped.
//
// The texture is deleted when the last owner lets go, with the context made
// current for that moment if needed. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "zoriva/foundation/PixelSize.hpp"
#include "zoriva/foundation/Surface.hpp"
#include "zoriva/render/GlContext.hpp"

namespace zoriva {

class GlSurface final : public Surface {
public:
    // A new texture; null when the size is out of range or GL refused it.
    static std::shared_ptr<GlSurface> make(std::shared_ptr<const GlContext> context,
                                           std::int64_t width, std::int64_t height);
    ~GlSurface() override;

    std::uint32_t texture() const { return m_texture; }
    const std::shared_ptr<const GlContext>& context() const { return m_context; }

    // The pixels as BGRA bytes, rows top to bottom without padding; empty when
    // they cannot be read. Waits for the GPU.
    std::vector<std::uint8_t> readPixels() const;
    // The pixels scaled to `size` on the GPU, so that only the small picture
    // crosses to the CPU: halved by exact 2:1 box filters while an axis is at
    // least twice as large as wanted, then resampled bilinearly. The same
    // layout as readPixels; empty when `size` is not positive.
    std::vector<std::uint8_t> readPixels(PixelSize size) const;

private:
    GlSurface(std::shared_ptr<const GlContext> context, std::int64_t width, std::int64_t height,
              std::uint32_t texture);

    std::shared_ptr<const GlContext> m_context;
    std::uint32_t m_texture;
};

}  // namespace zoriva
