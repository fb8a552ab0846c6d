/*
 * Creates and fills the textures behind a surface's views. make creates an encoded BGRA texture,
 * and makeLinear separately creates one that decodes sRGB when sampled. Each call clears earlier
 * GL errors first and reports failure as an empty result, 0 or false.
 */
#include "zoriva/render/GlSurfaceTextures.hpp"

#include "BgraStorage.hpp"
#include "GlErrors.hpp"
#include "GlFunctions.hpp"

namespace zoriva {

namespace {

// Binds `texture` to GL_TEXTURE_2D, where the caller then allocates its storage.
void bindLinearlyFiltered(GLuint texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps samples at the edges from wrapping in texels from the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

std::optional<SurfaceViews> GlSurfaceTextures::make(std::int64_t width, std::int64_t height) {
    drainGlErrors();
    SurfaceViews views;
    glGenTextures(1, &views.encoded);
    bindLinearlyFiltered(views.encoded);
    allocateBgraStorage(width, height);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        release(views);
        return std::nullopt;
    }
    return views;
}

std::uint32_t GlSurfaceTextures::makeLinear(std::int64_t width, std::int64_t height) {
    // The bytes arrive in BGRA order but are uploaded as RGBA, so stored red holds blue. The
    // swizzle swaps them back when sampling, and GL_SRGB8_ALPHA8 turns the values linear.
    static constexpr GLint swizzle[] = {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA};
    drainGlErrors();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    bindLinearlyFiltered(texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_SRGB8_ALPHA8, GLsizei(width), GLsizei(height));
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &texture);
        return 0;
    }
    return texture;
}

bool GlSurfaceTextures::upload(const SurfaceViews& views, const Surface::Pixels& pixels,
                               std::int64_t width, std::int64_t height) {
    drainGlErrors();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The row length in pixels lets padded rows be skipped; for example, 4096 bytes per row gives
    // 1024 for a 1000-pixel width. It is reset to 0 afterwards so later uploads are not affected.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(pixels.bytesPerRow / 4));
    glBindTexture(GL_TEXTURE_2D, views.encoded);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE,
                    pixels.bytes.data());
    // The linear texture is filled only when the views have one.
    if (views.linear != 0) {
        glBindTexture(GL_TEXTURE_2D, views.linear);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE,
                        pixels.bytes.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return glGetError() == GL_NO_ERROR;
}

void GlSurfaceTextures::release(const SurfaceViews& views) {
    const GLuint names[] = {views.linear, views.encoded};
    glDeleteTextures(2, names);
}

}  // namespace zoriva
