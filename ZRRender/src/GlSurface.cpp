#include "zoriva/render/GlSurface.hpp"

#include "BgraStorage.hpp"
#include "GlErrors.hpp"
#include "GlFunctions.hpp"

namespace zoriva {

namespace {

constexpr std::int64_t maxSide = 16384;

}  // namespace

GlSurface::GlSurface(std::shared_ptr<const GlContext> context, std::int64_t width,
                     std::int64_t height, std::uint32_t texture)
    : Surface(width, height, PixelFormat::bgra8), m_context(std::move(context)), m_texture(texture) {}

std::shared_ptr<GlSurface> GlSurface::make(std::shared_ptr<const GlContext> context,
                                           std::int64_t width, std::int64_t height) {
    if (!context || width < 1 || height < 1 || width > maxSide || height > maxSide) return nullptr;
    const ScopedCurrent current(*context);
    if (!current.ok()) return nullptr;
    drainGlErrors();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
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
    if (current.ok()) glDeleteTextures(1, &m_texture);
}

std::vector<std::uint8_t> GlSurface::readPixels() const {
    const ScopedCurrent current(*m_context);
    if (!current.ok()) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width() * height() * 4));
    drainGlErrors();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, bytes.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) return {};
    return bytes;
}

}  // namespace zoriva
