// The three render targets of one canvas size, used in strict rotation so
// that a picture handed out is not drawn into again for two further frames.
//
// The rotation moves on only when a frame succeeds (`advance`): a failed
// frame leaves its half-drawn target to be drawn again, never the picture the
// outputs still show. Used only under its compositor's lock, context current.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "zoriva/foundation/PixelSize.hpp"
#include "zoriva/render/GlContext.hpp"
#include "zoriva/render/GlSurface.hpp"

namespace zoriva {

class TargetPool {
public:
    static constexpr std::size_t targetCount = 3;
    static constexpr std::int64_t maxSide = 16384;

    struct Render {
        std::shared_ptr<GlSurface> surface{};
        std::uint32_t framebuffer = 0;
    };

    explicit TargetPool(std::shared_ptr<const GlContext> context);
    ~TargetPool();
    TargetPool(const TargetPool&) = delete;
    TargetPool& operator=(const TargetPool&) = delete;

    // The target for the next frame of `canvas`, rebuilding the three on a
    // size change; none for a canvas outside 1...16384 or when a rebuild
    // fails (the old targets are kept).
    std::optional<Render> next(PixelSize canvas);
    // The frame drawn into the last target handed out succeeded.
    void advance();

    PixelSize size() const { return m_size; }
    std::int64_t generation() const { return m_generation; }
    // GL memory the targets hold, in bytes.
    std::int64_t bytes() const;

private:
    bool rebuild(PixelSize canvas);
    void release();

    std::shared_ptr<const GlContext> m_context;
    PixelSize m_size{};
    std::vector<Render> m_targets{};
    std::size_t m_cursor = 0;
    std::int64_t m_generation = 0;
};

}  // namespace zoriva
