// One OpenGL 4.3 core context made current without a surface, and its EGL
// display. The compositors render in it; the outputs make their own contexts
// in its share group (`eglDisplay`, `eglContext`) and present the compositor's
// textures through window surfaces, with no read-back.
//
// On an X display the context lives on EGL's X11 platform, so that window
// surfaces of that display can share its textures; without one (tests,
// diagnostics) on Mesa's surfaceless platform. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "zoriva/render/GlCapabilities.hpp"

namespace zoriva {

class GlContext {
public:
    enum class Platform : std::uint8_t { surfaceless, x11 };

    // Each throws Compositor::CreationError with a readable reason when EGL,
    // the platform or OpenGL 4.3 core is unavailable.
    static std::shared_ptr<GlContext> makeSurfaceless();
    // On the X display `displayName` (null: $DISPLAY), through a connection of its own.
    static std::shared_ptr<GlContext> makeOnX11(const char* displayName = nullptr);
    // X11 when $DISPLAY is set, else surfaceless.
    static std::shared_ptr<GlContext> makeForSession();

    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Makes the context current on this thread without a surface; false when EGL refuses.
    bool makeCurrent() const;
    bool isCurrent() const;
    // True once the driver reported a reset; a lost context never recovers.
    bool isLost() const;

    Platform platform() const { return m_platform; }
    const GlCapabilities& capabilities() const { return m_capabilities; }
    // EGLDisplay and EGLContext, as the share group for the outputs.
    void* eglDisplay() const { return m_display; }
    void* eglContext() const { return m_context; }
    // The Xlib Display EGL runs on, for window surfaces of that display; null
    // on the surfaceless platform.
    void* nativeDisplay() const { return m_nativeDisplay; }

private:
    GlContext(Platform platform, void* nativeDisplay, void* display, void* context);
    static std::shared_ptr<GlContext> make(Platform platform, void* nativeDisplay);

    Platform m_platform;
    void* m_nativeDisplay;  // the Xlib Display on X11, else null
    void* m_display;
    void* m_context;
    GlCapabilities m_capabilities{};
};

// While alive, `context` is current on this thread; the context, draw and
// read surfaces current before are restored afterwards. Lets GL objects be
// released from wherever their last owner lets go.
class ScopedCurrent {
public:
    // The compositor's context, without a surface.
    explicit ScopedCurrent(const GlContext& context);
    // Another context of the share group on `eglDisplay` (an output's), with
    // `eglSurface` to draw and read (null: none).
    ScopedCurrent(void* eglDisplay, void* eglContext, void* eglSurface);
    ~ScopedCurrent();
    ScopedCurrent(const ScopedCurrent&) = delete;
    ScopedCurrent& operator=(const ScopedCurrent&) = delete;

    bool ok() const { return m_ok; }

private:
    void* m_ownDisplay;
    void* m_display;
    void* m_context;
    void* m_draw;
    void* m_read;
    bool m_switched = false;
    bool m_ok = false;
};

std::ostream& operator<<(std::ostream& out, GlContext::Platform platform);

}  // namespace zoriva
