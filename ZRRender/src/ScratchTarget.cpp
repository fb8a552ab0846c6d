/*
 * Owns one offscreen texture with a framebuffer, either single-channel coverage or BGRA, and
 * regrows it on demand. texture() reuses the current allocation when the width matches and the
 * height is enough; otherwise it frees it and allocates anew, with the height rounded up to
 * heightStep. idleFrame counts frames since the last texture() call and frees the texture after
 * maxIdleFrames. The destructor makes the context current itself; the other methods issue GL calls
 * directly.
 */
#include "zoriva/render/ScratchTarget.hpp"

#include <algorithm>

#include "BgraStorage.hpp"
#include "GlFunctions.hpp"

namespace zoriva {

namespace {

std::optional<ScratchTarget::Texture> makeTexture(ScratchTarget::Format format, const std::string& label,
                                                  std::int64_t width, std::int64_t height) {
    // Drains earlier errors so the check after creation sees only this function's errors.
    while (glGetError() != GL_NO_ERROR) {
    }
    ScratchTarget::Texture made{.width = width, .height = height};
    glGenTextures(1, &made.texture);
    glBindTexture(GL_TEXTURE_2D, made.texture);
    if (format == ScratchTarget::Format::coverage) {
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_R8, GLsizei(width), GLsizei(height));
    } else {
        allocateBgraStorage(width, height);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glObjectLabel(GL_TEXTURE, made.texture, GLsizei(label.size()), label.data());
    glGenFramebuffers(1, &made.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, made.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, made.texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // An error anywhere during creation, or an incomplete framebuffer, deletes both objects and
    // returns nothing.
    if (glGetError() != GL_NO_ERROR || !complete) {
        glDeleteFramebuffers(1, &made.framebuffer);
        glDeleteTextures(1, &made.texture);
        return std::nullopt;
    }
    return made;
}

}  // namespace

ScratchTarget::ScratchTarget(std::shared_ptr<const GlContext> context, Format format,
                             std::string label)
    : m_context(std::move(context)), m_format(format), m_label(std::move(label)) {}

ScratchTarget::~ScratchTarget() {
    // Releases only when the context can be made current.
    const ScopedCurrent current(*m_context);
    if (current.ok()) release();
}

std::optional<ScratchTarget::Texture> ScratchTarget::texture(std::int64_t w, std::int64_t h) {
    m_idleFrames = 0;
    // A taller texture is reused, but the width must match exactly.
    if (m_texture && m_texture->width == w && m_texture->height >= h) return m_texture;
    // Out-of-range sizes fail without touching the current texture.
    if (w < 1 || w > maxSide || h < 1 || h > maxSide) return std::nullopt;
    // Rounds h up to the next multiple of heightStep, capped at maxSide, so small height changes
    // reuse the allocation.
    const std::int64_t height = std::min((h + heightStep - 1) / heightStep * heightStep, maxSide);
    // The old texture is freed before allocating. A failed allocation then leaves none, and the
    // next call tries again.
    release();
    m_texture = makeTexture(m_format, m_label, w, height);
    return m_texture;
}

void ScratchTarget::idleFrame() {
    if (!m_texture) return;
    // The counter is reset by texture() and by release().
    if (++m_idleFrames > maxIdleFrames) release();
}

void ScratchTarget::release() {
    if (!m_texture) return;
    glDeleteFramebuffers(1, &m_texture->framebuffer);
    glDeleteTextures(1, &m_texture->texture);
    m_texture.reset();
    m_idleFrames = 0;
}

std::int64_t ScratchTarget::bytes() const {
    if (!m_texture) return 0;
    // Coverage textures use one byte per texel, BGRA ones four.
    return m_texture->width * m_texture->height * (m_format == Format::coverage ? 1 : 4);
}

}  // namespace zoriva
