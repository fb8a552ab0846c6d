// Colour storage in the driver's BGRA layout for the texture bound to
// GL_TEXTURE_2D: allocated unsized and fed BGRA, since desktop GL has no sized
// BGRA format. llvmpipe then keeps it as B8G8R8A8: BGRA bytes go in and come
// out as a straight copy, and a 1:1 copy between two such textures is a blit.
// One level, so that the texture is complete whatever its sampler.
#pragma once

#include <cstdint>

#include "GlFunctions.hpp"

namespace zoriva {

inline void allocateBgraStorage(std::int64_t width, std::int64_t height) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(width), GLsizei(height), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
}

}  // namespace zoriva
