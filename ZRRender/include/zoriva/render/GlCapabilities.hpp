// What the OpenGL context offers, probed once when it is made.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace zoriva {

struct GlCapabilities {
    std::string renderer{};  // GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)"
    std::string version{};   // GL_VERSION
    std::string shadingLanguageVersion{};
    std::int32_t majorVersion = 0;
    std::int32_t minorVersion = 0;
    bool coreProfile = false;
    bool surfacelessContext = false;  // EGL_KHR_surfaceless_context: current without a surface
    bool textureView = false;         // two views (RGBA8, SRGB8_ALPHA8) of one texture
    bool robustness = false;          // a lost context is reported (KHR_robustness)
    bool timerQuery = false;          // GPU time per frame
    bool programBinary = false;       // at least one program binary format
    bool softwareRenderer = false;    // Mesa's software device (EGL_MESA_device_software), such as llvmpipe
    std::int32_t maxTextureSize = 0;
    std::int32_t uniformBufferOffsetAlignment = 0;

    // OpenGL 4.3 core with a surfaceless context and texture views.
    bool isSufficient() const;
    // Why the compositor cannot run on this context; empty when it can.
    std::string shortfall() const;

    bool operator==(const GlCapabilities&) const = default;
};

std::ostream& operator<<(std::ostream& out, const GlCapabilities& capabilities);

}  // namespace zoriva
