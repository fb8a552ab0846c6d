/*
 * Keeps a ring of targetCount offscreen render targets, each a GL texture with a framebuffer, all
 * at the canvas size. next rebuilds the whole ring when the size changes or the ring is
 * incomplete, then returns the target at the cursor; advance moves the cursor on. Framebuffers are
 * deleted with the context made current, and deletion is skipped when that fails.
 */
#include "zoriva/render/TargetPool.hpp"

#include "GlFunctions.hpp"
#include "zoriva/foundation/ZRLog.hpp"

namespace zoriva {

namespace {

// Returns 0 when the attachment is incomplete, deleting the framebuffer first; the binding is
// reset to 0 either way.
std::uint32_t framebufferFor(const GlSurface& surface) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.texture(), 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        glDeleteFramebuffers(1, &framebuffer);
        return 0;
    }
    return framebuffer;
}

void deleteFramebuffers(const std::vector<TargetPool::Render>& targets) {
    for (const TargetPool::Render& target : targets) {
        if (target.framebuffer) glDeleteFramebuffers(1, &target.framebuffer);
    }
}

}  // namespace

TargetPool::TargetPool(std::shared_ptr<const GlContext> context) : m_context(std::move(context)) {}

TargetPool::~TargetPool() { release(); }

void TargetPool::release() {
    const ScopedCurrent current(*m_context);
    if (current.ok()) deleteFramebuffers(m_targets);
    m_targets.clear();
}

std::optional<TargetPool::Render> TargetPool::next(PixelSize canvas) {
    if (canvas.width < 1 || canvas.height < 1 || canvas.width > maxSide || canvas.height > maxSide) {
        return std::nullopt;
    }
    if ((canvas != m_size || m_targets.size() != targetCount) && !rebuild(canvas)) return std::nullopt;
    return m_targets[m_cursor];
}

void TargetPool::advance() {
    if (!m_targets.empty()) m_cursor = (m_cursor + 1) % m_targets.size();
}

// Builds every new target before releasing the old ones, so a failed allocation leaves the current
// ring and size in use; m_generation changes on each successful rebuild.
bool TargetPool::rebuild(PixelSize canvas) {
    std::vector<Render> built;
    for (std::size_t i = 0; i < targetCount; ++i) {
        Render target{.surface = GlSurface::make(m_context, canvas.width, canvas.height)};
        if (target.surface) target.framebuffer = framebufferFor(*target.surface);
        if (!target.surface || target.framebuffer == 0) {
            deleteFramebuffers(built);
            ZRLog::logger("render")->error("Could not allocate a {} render target.", canvas.description());
            return false;
        }
        built.push_back(std::move(target));
    }
    release();
    m_targets = std::move(built);
    m_size = canvas;
    m_cursor = 0;
    ++m_generation;
    return true;
}

std::int64_t TargetPool::bytes() const {
    // Four bytes per pixel for each target's texture.
    return static_cast<std::int64_t>(m_targets.size()) * m_size.width * m_size.height * 4;
}

}  // namespace zoriva
