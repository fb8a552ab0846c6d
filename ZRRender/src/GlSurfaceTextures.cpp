#include "zoriva/render/GlSurfaceTextures.hpp"

#include "GlFunctions.hpp"

namespace zoriva {

namespace {

void readAsBgra(GLuint texture) {
    static constexpr GLint swizzle[] = {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA};
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void drainErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

}  // namespace

std::optional<SurfaceViews> GlSurfaceTextures::make(std::int64_t width, std::int64_t height) {
    drainErrors();
    SurfaceViews views;
    glGenTextures(1, &views.encoded);
    glBindTexture(GL_TEXTURE_2D, views.encoded);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, GLsizei(width), GLsizei(height));
    glGenTextures(1, &views.linear);
    glTextureView(views.linear, GL_TEXTURE_2D, views.encoded, GL_SRGB8_ALPHA8, 0, 1, 0, 1);
    readAsBgra(views.encoded);
    readAsBgra(views.linear);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR) {
        release(views);
        return std::nullopt;
    }
    return views;
}

bool GlSurfaceTextures::upload(const SurfaceViews& views, const Surface::Pixels& pixels,
                               std::int64_t width, std::int64_t height) {
    drainErrors();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(pixels.bytesPerRow / 4));
    glBindTexture(GL_TEXTURE_2D, views.encoded);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width), GLsizei(height), GL_RGBA,
                    GL_UNSIGNED_BYTE, pixels.bytes.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return glGetError() == GL_NO_ERROR;
}

void GlSurfaceTextures::release(const SurfaceViews& views) {
    const GLuint names[] = {views.linear, views.encoded};
    glDeleteTextures(2, names);
}

}  // namespace zoriva
