// Clearing OpenGL's error flags before a call whose own error is to be read.
#pragma once

#include "GlFunctions.hpp"

namespace zoriva {

// Clears the flags that earlier calls left, so the next glGetError speaks only of what follows.
inline void drainGlErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

}  // namespace zoriva
