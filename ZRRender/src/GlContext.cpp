/*
 * Creates OpenGL 4.3 core contexts through EGL, either on an X11 display or surfaceless, and
 * probes what each can do. make gets and initialises a platform display, counts it as in use and
 * pins the loaded drivers. It then creates a context without a config, makes it current with no
 * surface and fills in the capabilities, throwing CreationError at any step that fails. Contexts
 * on the same EGLDisplay share one process-wide count, and the last one destroyed terminates the
 * display. ScopedCurrent switches to a context for a scope and restores whatever was current
 * before.
 */
#include "zoriva/render/GlContext.hpp"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

#include "GlFunctions.hpp"
#include "zoriva/render/Compositor.hpp"

// Last: Xlib defines macros (None, Bool, Status) that clash with ordinary names.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>

namespace zoriva {

namespace {

// Matches whole space-separated names, so a shorter name that is a prefix of a listed one does not
// match; a null list matches nothing.
bool hasExtension(const char* list, std::string_view name) {
    if (list == nullptr) return false;
    std::string_view rest(list);
    while (!rest.empty()) {
        const auto space = rest.find(' ');
        if (rest.substr(0, space) == name) return true;
        if (space == std::string_view::npos) break;
        rest.remove_prefix(space + 1);
    }
    return false;
}

// Queries names one at a time with glGetStringi, as a core context requires; needs a current
// context.
bool hasGlExtension(std::string_view name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (extension != nullptr && name == extension) return true;
    }
    return false;
}

// Returns an empty string when GL returns null.
std::string glString(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

GLint glInteger(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Reads eglGetError when called, so it must come right after the failing EGL call.
std::string eglFailure(std::string_view what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return std::string(what) + " (EGL error " + code + ")";
}

// EGL hands every context on the same native display (all surfaceless ones)
// one EGLDisplay, and terminating it ends every context on it; so the last
// context to end terminates it.
class DisplayUsers {
public:
    void add(EGLDisplay display) {
        const std::lock_guard lock(m_mutex);
        // operator[] starts a display's count at zero, so the first add makes it one.
        ++m_users[display];
    }

    void remove(EGLDisplay display) {
        const std::lock_guard lock(m_mutex);
        if (--m_users[display] > 0) return;
        // The entry is erased before terminating, so a later add of the same handle starts again
        // from one.
        m_users.erase(display);
        eglTerminate(display);
    }

private:
    std::mutex m_mutex;
    std::map<EGLDisplay, int> m_users;
};

// A function-local static, built on first use and shared by every context in the process.
DisplayUsers& displayUsers() {
    static DisplayUsers users;
    return users;
}

// Mesa's drivers carry LLVM and global state that do not survive being
// unloaded when the last display ends and loaded again by the next one; and
// blocks their globals point to would look leaked once they are gone. So
// every loaded driver stays for the life of the process.
void keepDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const std::string_view name(info->dlpi_name);
            // RTLD_NOLOAD only touches libraries already loaded, and RTLD_NODELETE keeps them in
            // memory past their last dlclose; returning 0 continues the walk.
            if (name.ends_with("_dri.so")) {
                (void)dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

[[noreturn]] void refuse(const std::string& reason) {
    throw Compositor::CreationError("OpenGL is unavailable: " + reason);
}

EGLDisplay platformDisplay(GlContext::Platform platform, void* nativeDisplay) {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const bool x11 = platform == GlContext::Platform::x11;
    // X11 accepts either the KHR or the EXT platform extension; surfaceless needs the Mesa one.
    const char* needed = x11 ? "EGL_KHR_platform_x11" : "EGL_MESA_platform_surfaceless";
    if (!hasExtension(clientExtensions, needed) &&
        !(x11 && hasExtension(clientExtensions, "EGL_EXT_platform_x11"))) {
        refuse(std::string("EGL has no ") + needed);
    }
    const EGLenum kind = x11 ? EGL_PLATFORM_X11_KHR : EGL_PLATFORM_SURFACELESS_MESA;
    EGLDisplay display = eglGetPlatformDisplay(kind, x11 ? nativeDisplay : EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) refuse(eglFailure("no EGL display"));
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) refuse(eglFailure("EGL did not initialise"));
    // Counted only after eglInitialize succeeds, so a refusal above leaves no count behind.
    displayUsers().add(display);
    keepDriversLoaded();
    return display;
}

// Asks for a context that reports resets when the display offers robustness, then falls back to a
// plain one. Both are created without a config.
EGLContext createContext(EGLDisplay display) {
    // Selects desktop OpenGL rather than OpenGL ES for the calling thread.
    if (!eglBindAPI(EGL_OPENGL_API)) return EGL_NO_CONTEXT;
    const bool robust = hasExtension(eglQueryString(display, EGL_EXTENSIONS),
                                     "EGL_EXT_create_context_robustness");
    const EGLint withReset[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 3,
                                EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY, EGL_LOSE_CONTEXT_ON_RESET,
                                EGL_NONE};
    const EGLint plain[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 3,
                            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                            EGL_NONE};
    EGLContext context = EGL_NO_CONTEXT;
    if (robust) context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, withReset);
    if (context == EGL_NO_CONTEXT) context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, plain);
    return context;
}

// Mesa marks the device of a software renderer; a display without device
// queries counts as hardware.
bool rendersInSoftware(EGLDisplay display) {
    // Both entry points are looked up at run time, since either may be absent.
    const auto queryDisplay =
        reinterpret_cast<PFNEGLQUERYDISPLAYATTRIBEXTPROC>(eglGetProcAddress("eglQueryDisplayAttribEXT"));
    const auto queryDevice =
        reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
    EGLAttrib device = 0;
    if (queryDisplay == nullptr || queryDevice == nullptr || !queryDisplay(display, EGL_DEVICE_EXT, &device)) {
        return false;
    }
    return hasExtension(queryDevice(reinterpret_cast<EGLDeviceEXT>(device), EGL_EXTENSIONS),
                        "EGL_MESA_device_software");
}

// Must run with the context current. From version 4.3 texture views, and from 4.0 timer queries,
// are taken as present; below that the extensions decide, so 4.2 without GL_ARB_texture_view gives
// no texture views.
GlCapabilities probe(EGLDisplay display) {
    GlCapabilities c;
    c.renderer = glString(GL_RENDERER);
    c.version = glString(GL_VERSION);
    c.shadingLanguageVersion = glString(GL_SHADING_LANGUAGE_VERSION);
    c.majorVersion = glInteger(GL_MAJOR_VERSION);
    c.minorVersion = glInteger(GL_MINOR_VERSION);
    c.coreProfile = (glInteger(GL_CONTEXT_PROFILE_MASK) & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
    c.surfacelessContext = hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    const bool is43 = c.majorVersion > 4 || (c.majorVersion == 4 && c.minorVersion >= 3);
    c.textureView = is43 || hasGlExtension("GL_ARB_texture_view");
    c.robustness = glInteger(GL_RESET_NOTIFICATION_STRATEGY) == GL_LOSE_CONTEXT_ON_RESET;
    c.timerQuery = c.majorVersion >= 4 || hasGlExtension("GL_ARB_timer_query");
    c.programBinary = glInteger(GL_NUM_PROGRAM_BINARY_FORMATS) > 0;
    c.maxTextureSize = glInteger(GL_MAX_TEXTURE_SIZE);
    c.uniformBufferOffsetAlignment = glInteger(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT);
    c.softwareRenderer = rendersInSoftware(display);
    return c;
}

}  // namespace

GlContext::GlContext(Platform platform, void* nativeDisplay, void* display, void* context)
    : m_platform(platform), m_nativeDisplay(nativeDisplay), m_display(display), m_context(context) {}

std::shared_ptr<GlContext> GlContext::make(Platform platform, void* nativeDisplay) {
    EGLDisplay display = EGL_NO_DISPLAY;
    try {
        display = platformDisplay(platform, nativeDisplay);
    } catch (...) {
        // A failed display still closes the X connection it was given, as the destructor would.
        if (nativeDisplay) XCloseDisplay(static_cast<Display*>(nativeDisplay));
        throw;
    }
    EGLContext context = createContext(display);
    // Built before the checks, so when refuse throws, the destructor destroys any context, lowers
    // the display count and closes the X connection.
    std::shared_ptr<GlContext> made(new GlContext(platform, nativeDisplay, display, context));
    if (context == EGL_NO_CONTEXT) refuse(eglFailure("no OpenGL 4.3 core context"));
    if (!made->makeCurrent()) refuse(eglFailure("the context cannot be made current without a surface"));
    made->m_capabilities = probe(display);
    if (!made->m_capabilities.isSufficient()) refuse("missing " + made->m_capabilities.shortfall());
    return made;
}

std::shared_ptr<GlContext> GlContext::makeSurfaceless() { return make(Platform::surfaceless, nullptr); }

std::shared_ptr<GlContext> GlContext::makeOnX11(const char* displayName) {
    Display* native = XOpenDisplay(displayName);
    // From here make owns the connection, closing it on failure or in the destructor.
    if (native == nullptr) refuse("the X display cannot be opened");
    return make(Platform::x11, native);
}

std::shared_ptr<GlContext> GlContext::makeForSession() {
    const char* display = std::getenv("DISPLAY");
    // A set, non-empty DISPLAY chooses X11; otherwise the context is surfaceless.
    if (display != nullptr && *display != '\0') return makeOnX11(display);
    return makeSurfaceless();
}

GlContext::~GlContext() {
    if (m_context != EGL_NO_CONTEXT) {
        // Releases the context first when it is current on this thread, since EGL defers
        // destroying a current context.
        if (eglGetCurrentContext() == m_context) {
            eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        eglDestroyContext(m_display, m_context);
    }
    displayUsers().remove(m_display);
    if (m_nativeDisplay) XCloseDisplay(static_cast<Display*>(m_nativeDisplay));
}

bool GlContext::makeCurrent() const {
    // Counts as current only with no draw surface, so a context current on a window surface is
    // made current again surfaceless.
    if (isCurrent()) return true;
    return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE;
}

bool GlContext::isCurrent() const {
    return eglGetCurrentContext() == m_context && eglGetCurrentSurface(EGL_DRAW) == EGL_NO_SURFACE;
}

bool GlContext::isLost() const {
    // Always false without robustness, which would leave no reset status to read.
    return m_capabilities.robustness && glGetGraphicsResetStatus() != GL_NO_ERROR;
}

ScopedCurrent::ScopedCurrent(const GlContext& context)
    : ScopedCurrent(context.eglDisplay(), context.eglContext(), EGL_NO_SURFACE) {}

// Saves the thread's current display, context and surfaces, and switches only when the context or
// either surface differs. ok is true when no switch was needed.
ScopedCurrent::ScopedCurrent(void* eglDisplay, void* eglContext, void* eglSurface)
    : m_ownDisplay(eglDisplay),
      m_display(eglGetCurrentDisplay()),
      m_context(eglGetCurrentContext()),
      m_draw(eglGetCurrentSurface(EGL_DRAW)),
      m_read(eglGetCurrentSurface(EGL_READ)) {
    m_switched = m_context != eglContext || m_draw != eglSurface || m_read != eglSurface;
    m_ok = !m_switched || eglMakeCurrent(eglDisplay, eglSurface, eglSurface, eglContext) == EGL_TRUE;
}

// Restores the saved state. If nothing was current before, it releases the thread's context on the
// display it switched to.
ScopedCurrent::~ScopedCurrent() {
    if (!m_switched) return;
    if (m_context == EGL_NO_CONTEXT) {
        eglMakeCurrent(m_ownDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    } else {
        eglMakeCurrent(m_display, m_draw, m_read, m_context);
    }
}

std::ostream& operator<<(std::ostream& out, GlContext::Platform platform) {
    switch (platform) {
        case GlContext::Platform::surfaceless: return out << "surfaceless";
        case GlContext::Platform::x11: return out << "x11";
    }
    // Values outside the enumerators print "?".
    return out << "?";
}

}  // namespace zoriva
