// A texture kept between frames for one kind of scratch pass (surround maps
// or prescaled tiles). It grows on demand, heights in steps of 256, and is
// released after more than 60 frames in a row without use. Used only under
// its compositor's lock, context current.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "zoriva/render/GlContext.hpp"

namespace zoriva {

class ScratchTarget {
public:
    static constexpr std::int64_t maxIdleFrames = 60;
    static constexpr std::int64_t heightStep = 256;
    static constexpr std::int64_t maxSide = 16384;

    struct Texture {
        std::uint32_t texture = 0;
        std::uint32_t framebuffer = 0;
        std::int64_t width = 0;
        std::int64_t height = 0;
    };

    // What a texel holds: one coverage channel (R8), or a colour stored in
    // the driver's BGRA layout, so that a tile copied 1:1 out of it is a
    // blit on llvmpipe.
    enum class Format { coverage, colour };

    ScratchTarget(std::shared_ptr<const GlContext> context, Format format, std::string label);
    ~ScratchTarget();
    ScratchTarget(const ScratchTarget&) = delete;
    ScratchTarget& operator=(const ScratchTarget&) = delete;

    // A texture of width `w` and at least height `h`, marking the target used;
    // none for a size outside 1...16384 or when GL refused it (the kept one is then gone).
    std::optional<Texture> texture(std::int64_t w, std::int64_t h);
    // A frame went by without this pass.
    void idleFrame();
    void release();

    bool holdsTexture() const { return m_texture.has_value(); }
    std::int64_t bytes() const;

private:
    std::shared_ptr<const GlContext> m_context;
    Format m_format;
    std::string m_label;
    std::optional<Texture> m_texture{};
    std::int64_t m_idleFrames = 0;
};

}  // namespace zoriva
