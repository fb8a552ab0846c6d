/*
 * Uploads a one-byte-per-pixel coverage mask as a single-channel GL texture tied to its context.
 * The texture is deleted again when the upload raises a GL error, or when the object is destroyed
 * while its context can be made current.
 */
#include "zoriva/render/GlTextTexture.hpp"

#include "GlFunctions.hpp"

namespace zoriva {

namespace {

constexpr std::int64_t maxTextSide = 8192;

}  // namespace

GlTextTexture::GlTextTexture(std::shared_ptr<const GlContext> context, std::uint32_t texture)
    : m_context(std::move(context)), m_texture(texture) {}

std::shared_ptr<const GlTextTexture> GlTextTexture::upload(std::shared_ptr<const GlContext> context,
                                                           const TextMask& mask) {
    // coverage must hold exactly width*height bytes: one per pixel, with no row padding.
    if (!context || mask.width < 1 || mask.height < 1 || mask.width > maxTextSide || mask.height > maxTextSide ||
        mask.coverage.size() != static_cast<std::size_t>(mask.width * mask.height)) {
        return nullptr;
    }
    const ScopedCurrent current(*context);
    if (!current.ok()) return nullptr;
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_R8, GLsizei(mask.width), GLsizei(mask.height));
    // Alignment 1 is needed because one-byte rows need not be a multiple of four bytes long, as
    // with a width of 13. It is set back to 4, the GL default, afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(mask.width), GLsizei(mask.height), GL_RED,
                    GL_UNSIGNED_BYTE, mask.coverage.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        return nullptr;
    }
    return std::shared_ptr<const GlTextTexture>(new GlTextTexture(std::move(context), texture));
}

GlTextTexture::~GlTextTexture() {
    const ScopedCurrent current(*m_context);
    if (current.ok()) glDeleteTextures(1, &m_texture);
}

}  // namespace zoriva
