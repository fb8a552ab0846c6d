/*
 * Makes BGRA textures as Surfaces and reads them back, either whole or scaled. make checks the
 * size and the context, allocates the texture, and drops it on any GL error. readPixels with a
 * size blits through a chain of temporary textures down to that size and reads the last one. Every
 * GL call runs inside a ScopedCurrent of the surface's context, and any GL error yields an empty
 * result.
 */
#include "zoriva/render/GlSurface.hpp"

#include "BgraStorage.hpp"
#include "GlErrors.hpp"
#include "GlFunctions.hpp"

namespace zoriva {

namespace {

// The largest side accepted for a surface or for a scaled read.
constexpr std::int64_t maxSide = 16384;

struct Level {
    GLuint texture = 0;
    PixelSize size;
};

// A texture of `size` in the pictures' own storage, so that reading it back is a copy.
GLuint makeBgraTexture(PixelSize size) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    allocateBgraStorage(size.width, size.height);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// One step down: an axis at least twice the wanted length halves, so each
// target pixel is the exact mean of two source texels on it; otherwise the
// last step goes straight to the wanted size.
PixelSize nextStep(PixelSize from, PixelSize wanted) {
    const PixelSize halved{from.width >= 2 * wanted.width ? from.width / 2 : from.width,
                           from.height >= 2 * wanted.height ? from.height / 2 : from.height};
    // For example, 1000x800 to 300x300: both axes halve to 500x400. After that neither axis is
    // twice the target, so the next step is 300x300. A target larger than the source is reached in
    // one step.
    return halved == from ? wanted : halved;
}

}  // namespace

GlSurface::GlSurface(std::shared_ptr<const GlContext> context, std::int64_t width,
                     std::int64_t height, std::uint32_t texture)
    : Surface(width, height, PixelFormat::bgra8), m_context(std::move(context)), m_texture(texture) {}

std::shared_ptr<GlSurface> GlSurface::make(std::shared_ptr<const GlContext> context,
                                           std::int64_t width, std::int64_t height) {
    if (!context || width < 1 || height < 1 || width > maxSide || height > maxSide) return nullptr;
    const ScopedCurrent current(*context);
    if (!current.ok()) return nullptr;
    // Earlier flags are cleared so that the check after allocation reports only this texture's
    // errors.
    drainGlErrors();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter uses mipmaps, while GL_LINEAR samples level 0 only.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    allocateBgraStorage(width, height);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        return nullptr;
    }
    return std::shared_ptr<GlSurface>(new GlSurface(std::move(context), width, height, texture));
}

GlSurface::~GlSurface() {
    const ScopedCurrent current(*m_context);
    // The texture is deleted only when the context can be made current; otherwise its name is left
    // as it is.
    if (current.ok()) glDeleteTextures(1, &m_texture);
}

std::vector<std::uint8_t> GlSurface::readPixels() const {
    const ScopedCurrent current(*m_context);
    if (!current.ok()) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width() * height() * 4));
    drainGlErrors();
    // Pack alignment 1 writes the rows back to back into the width*height*4 buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, bytes.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) return {};
    return bytes;
}

std::vector<std::uint8_t> GlSurface::readPixels(PixelSize size) const {
    if (size.width < 1 || size.height < 1 || size.width > maxSide || size.height > maxSide) return {};
    // A request for the surface's own size takes the direct read, with no blits.
    if (size == PixelSize{width(), height()}) return readPixels();
    const ScopedCurrent current(*m_context);
    if (!current.ok()) return {};
    drainGlErrors();
    GLuint framebuffers[2] = {0, 0};
    glGenFramebuffers(2, framebuffers);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers[0]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers[1]);
    std::vector<GLuint> made;
    Level from{m_texture, {width(), height()}};
    // Each pass blits the current level into a new texture of the next step's size. The loop ends
    // because every step either halves an axis or jumps to the wanted size.
    while (from.size != size) {
        const Level to{makeBgraTexture(nextStep(from.size, size)), nextStep(from.size, size)};
        made.push_back(to.texture);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, from.texture, 0);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, to.texture, 0);
        glBlitFramebuffer(0, 0, GLint(from.size.width), GLint(from.size.height), 0, 0, GLint(to.size.width),
                          GLint(to.size.height), GL_COLOR_BUFFER_BIT, GL_LINEAR);
        from = to;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.width * size.height * 4));
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, from.texture, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(size.width), GLsizei(size.height), GL_BGRA, GL_UNSIGNED_BYTE, bytes.data());
    // Binding GL_FRAMEBUFFER to 0 resets both the read and the draw binding. The framebuffers and
    // temporary textures are deleted before the error check, so nothing made here is left behind
    // on failure.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(2, framebuffers);
    glDeleteTextures(GLsizei(made.size()), made.data());
    if (glGetError() != GL_NO_ERROR) return {};
    return bytes;
}

}  // namespace zoriva
