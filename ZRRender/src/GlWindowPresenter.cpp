/*
 * Shows a GlSurface's texture in an X11 window through its own EGL context, which shares objects
 * with the compositor's context. make runs create, which finds an EGL config for the window's
 * visual, makes the shared context and the window surface, and builds a program, vertex array and
 * sampler in that context. present checks that the picture is a GlSurface in the same share group,
 * and draw clears the window, draws the texture into the destination and swaps. A failed draw sets
 * m_broken, which stops all later presents, while a refused picture is only logged once.
 */
#include "zoriva/render/GlWindowPresenter.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "GlFunctions.hpp"
#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/render/GlSurface.hpp"

// Last: Xlib defines macros (None, Bool, Status) that clash with ordinary names.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace zoriva {

namespace {

// The four triangle-strip vertices take their corners from the bits of gl_VertexID, 0 to 3 giving
// (0,0), (1,0), (0,1) and (1,1), so no vertex buffer is needed.
constexpr const char* vertexSource = R"(#version 430 core
out vec2 uv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    // Texture row 0 is the picture's top row; the window's y runs up.
    uv = vec2(corner.x, 1.0 - corner.y);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The picture's alpha is dropped and the output alpha is always 1.
constexpr const char* fragmentSource = R"(#version 430 core
layout(binding = 0) uniform sampler2D picture;
in vec2 uv;
out vec4 colour;
void main() { colour = vec4(texture(picture, uv).rgb, 1.0); }
)";

std::string eglCode() {
    char code[16];
    // Formats the thread's last EGL error as 0x followed by at least four hex digits.
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return code;
}

// The visual of `window`, or none when the server does not know the window.
std::optional<xcb_visualid_t> windowVisual(Display* display, std::uint32_t window) {
    xcb_connection_t* connection = XGetXCBConnection(display);
    xcb_generic_error_t* error = nullptr;
    auto* reply = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), &error);
    // free on a null error pointer does nothing, so no check is needed before it.
    std::free(error);
    if (reply == nullptr) return std::nullopt;
    const xcb_visualid_t visual = reply->visual;
    std::free(reply);
    return visual;
}

EGLConfig configFor(EGLDisplay display, xcb_visualid_t visual) {
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                             EGL_RED_SIZE,     8,              EGL_GREEN_SIZE,      8,
                             EGL_BLUE_SIZE,    8,              EGL_NONE};
    EGLint count = 0;
    // The first call only counts the matching configs; the second fills the vector.
    if (!eglChooseConfig(display, wanted, nullptr, 0, &count) || count <= 0) return nullptr;
    std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
    eglChooseConfig(display, wanted, configs.data(), count, &count);
    for (EGLint i = 0; i < count; ++i) {
        EGLint id = 0;
        eglGetConfigAttrib(display, configs[std::size_t(i)], EGL_NATIVE_VISUAL_ID, &id);
        // A window surface needs a config with the window's own visual, so only an exact match of
        // visual ID is returned.
        if (xcb_visualid_t(id) == visual) return configs[std::size_t(i)];
    }
    return nullptr;
}

// A share context's reset notification must match the compositor's, so the
// robust attributes come first, as the compositor's context was made.
EGLContext sharedContext(EGLDisplay display, EGLConfig config, EGLContext share) {
    const EGLint withReset[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 3,
                                EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY, EGL_LOSE_CONTEXT_ON_RESET,
                                EGL_NONE};
    const EGLint plain[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 3,
                            EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // The OpenGL API must be bound on this thread so that eglCreateContext makes a desktop GL
    // context rather than an OpenGL ES one.
    if (!eglBindAPI(EGL_OPENGL_API)) return EGL_NO_CONTEXT;
    EGLContext context = eglCreateContext(display, config, share, withReset);
    // When the robust request is refused, the same 4.3 core request is tried without the reset
    // strategy.
    if (context == EGL_NO_CONTEXT) context = eglCreateContext(display, config, share, plain);
    return context;
}

GLuint compile(GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    glDeleteShader(shader);
    return 0;
}

GLuint link() {
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource);
    GLuint program = 0;
    if (vertex != 0 && fragment != 0) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            glDeleteProgram(program);
            program = 0;
        }
    }
    // The shaders are deleted whether or not linking ran. A name of 0 is ignored, and attached
    // shaders stay with the program until the program is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

// Makes `context` current with `surface` (or none) for its life, then puts
// back whatever was current before.
class Current {
public:
    // The previous display, context and surfaces are saved before switching, so the destructor can
    // restore them.
    Current(EGLDisplay display, EGLSurface surface, EGLContext context)
        : m_own(display),
          m_display(eglGetCurrentDisplay()),
          m_context(eglGetCurrentContext()),
          m_draw(eglGetCurrentSurface(EGL_DRAW)),
          m_read(eglGetCurrentSurface(EGL_READ)) {
        m_ok = eglMakeCurrent(display, surface, surface, context) == EGL_TRUE;
    }
    ~Current() {
        // When nothing was current before, the context is released on its own display, because the
        // saved display would be none.
        if (m_context == EGL_NO_CONTEXT) {
            eglMakeCurrent(m_own, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        } else {
            eglMakeCurrent(m_display, m_draw, m_read, m_context);
        }
    }
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;

    bool ok() const { return m_ok; }

private:
    EGLDisplay m_own;
    EGLDisplay m_display;
    EGLContext m_context;
    EGLSurface m_draw;
    EGLSurface m_read;
    bool m_ok = false;
};

}  // namespace

// GL objects of the presenter's own context; vertex arrays are never shared.
struct GlWindowPresenter::Gl {
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint sampler = 0;
};

GlWindowPresenter::GlWindowPresenter(std::shared_ptr<const GlContext> context, std::uint32_t window,
                                     std::string_view logCategory)
    : m_share(std::move(context)), m_window(window), m_logCategory(logCategory) {}

std::unique_ptr<GlWindowPresenter> GlWindowPresenter::make(std::shared_ptr<const GlContext> context,
                                                           std::uint32_t window, std::string_view logCategory) {
    if (!context) return nullptr;
    // On failure the unique_ptr destroys the presenter, and its destructor releases whatever
    // create made.
    std::unique_ptr<GlWindowPresenter> presenter(new GlWindowPresenter(std::move(context), window, logCategory));
    if (!presenter->create()) return nullptr;
    return presenter;
}

bool GlWindowPresenter::create() {
    const auto log = ZRLog::logger(m_logCategory);
    auto* native = static_cast<Display*>(m_share->nativeDisplay());
    // Only the X11 platform has a native Display for the xcb queries and for the X11 window
    // surface.
    if (m_share->platform() != GlContext::Platform::x11 || native == nullptr) {
        log->error("Cannot show the Stage in window {:#x}: OpenGL does not run on the X display", m_window);
        return false;
    }
    const auto visual = windowVisual(native, m_window);
    if (!visual) {
        log->error("Cannot show the Stage in window {:#x}: the window does not exist", m_window);
        return false;
    }
    EGLDisplay display = m_share->eglDisplay();
    m_config = configFor(display, *visual);
    if (m_config == nullptr) {
        log->error("Cannot show the Stage in window {:#x}: EGL has no configuration for visual {:#x}", m_window,
                   *visual);
        return false;
    }
    m_context = sharedContext(display, m_config, m_share->eglContext());
    if (m_context == EGL_NO_CONTEXT) {
        log->error("Cannot show the Stage in window {:#x}: no shared OpenGL context (EGL error {})", m_window,
                   eglCode());
        return false;
    }
    // The X11 platform surface call takes a pointer to a Window, so the id is copied into one.
    Window native_window = m_window;
    m_surface = eglCreatePlatformWindowSurface(display, m_config, &native_window, nullptr);
    if (m_surface == EGL_NO_SURFACE) {
        log->error("Cannot show the Stage in window {:#x}: no window surface (EGL error {})", m_window, eglCode());
        return false;
    }
    // The context stays current only until create returns; Current then restores the earlier one.
    const Current current(display, m_surface, m_context);
    if (!current.ok()) {
        log->error("Cannot show the Stage in window {:#x}: the context cannot be made current (EGL error {})",
                   m_window, eglCode());
        return false;
    }
    // The main loop must never wait for a vertical blank.
    eglSwapInterval(display, 0);
    m_gl = std::make_unique<Gl>();
    m_gl->program = link();
    glGenVertexArrays(1, &m_gl->vertexArray);
    // The sampler bound to unit 0 in draw overrides the picture texture's own filtering and
    // wrapping.
    glGenSamplers(1, &m_gl->sampler);
    glSamplerParameteri(m_gl->sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(m_gl->sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(m_gl->sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_gl->sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The vertex array and sampler already exist at this point, so a program failure still leaves
    // m_gl for the destructor to delete.
    if (m_gl->program == 0) {
        log->error("Cannot show the Stage in window {:#x}: the presenting program does not compile", m_window);
        return false;
    }
    return true;
}

GlWindowPresenter::~GlWindowPresenter() {
    EGLDisplay display = m_share->eglDisplay();
    // GL objects are deleted only when create got as far as making them and the context exists.
    if (m_gl && m_context != EGL_NO_CONTEXT) {
        // Current without the surface, which may belong to a window already gone.
        const Current current(display, EGL_NO_SURFACE, m_context);
        if (current.ok()) {
            glDeleteProgram(m_gl->program);
            glDeleteVertexArrays(1, &m_gl->vertexArray);
            glDeleteSamplers(1, &m_gl->sampler);
        }
    }
    // The surface and context are destroyed after the objects that live in them.
    if (m_surface != EGL_NO_SURFACE) eglDestroySurface(display, m_surface);
    if (m_context != EGL_NO_CONTEXT) eglDestroyContext(display, m_context);
}

// Asked of the server rather than of EGL: a surface whose window went away
// still reports its last size and swaps without an error.
PixelSize GlWindowPresenter::windowSize() const {
    xcb_connection_t* connection = XGetXCBConnection(static_cast<Display*>(m_share->nativeDisplay()));
    xcb_generic_error_t* error = nullptr;
    auto* reply = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, m_window), &error);
    std::free(error);
    // A failed query returns PixelSize{}, and draw stops when either side is not positive.
    if (reply == nullptr) return {};
    const PixelSize size{reply->width, reply->height};
    std::free(reply);
    return size;
}

bool GlWindowPresenter::present(const std::shared_ptr<Surface>& surface, const Rect& destination,
                                RGBA background) {
    if (m_broken) return false;
    const auto* picture = dynamic_cast<const GlSurface*>(surface.get());
    if (picture == nullptr) {
        refuse("the picture is not an OpenGL texture");
        return false;
    }
    // Only a texture of the compositor's own share group can be sampled in this context, so the
    // picture's context must have the same EGL context.
    if (picture->context() == nullptr || picture->context()->eglContext() != m_share->eglContext()) {
        refuse("the picture belongs to another OpenGL share group");
        return false;
    }
    return draw(picture->texture(), destination, background);
}

bool GlWindowPresenter::draw(std::uint32_t texture, const Rect& destination, RGBA background) {
    // Asked before the surface is made current: Mesa leaks the X error of its
    // own size query when the window is gone.
    const PixelSize size = windowSize();
    if (size.width <= 0 || size.height <= 0) {
        fail("the window is gone");
        return false;
    }
    const Current current(m_share->eglDisplay(), m_surface, m_context);
    if (!current.ok()) {
        fail("the context cannot be made current (EGL error " + eglCode() + ")");
        return false;
    }
    glViewport(0, 0, GLsizei(size.width), GLsizei(size.height));
    // The whole window is cleared first, so anything outside the destination shows the background.
    glClearColor(background.r, background.g, background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const auto left = std::lround(destination.minX());
    const auto right = std::lround(destination.maxX());
    const auto top = std::lround(destination.minY());
    const auto bottom = std::lround(destination.maxY());
    // A rectangle that rounds to no width or no height only clears.
    if (right > left && bottom > top) {
        // GL's viewport y counts from the bottom, so the bottom edge is window height minus
        // bottom. In a 600-high window, a destination from y 100 to 300 gives y 300 and height
        // 200.
        glViewport(GLint(left), GLint(size.height - bottom), GLsizei(right - left), GLsizei(bottom - top));
        glUseProgram(m_gl->program);
        glBindVertexArray(m_gl->vertexArray);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindSampler(0, m_gl->sampler);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // A reset is checked in this context after the draw and before the swap, and it latches
    // failure.
    if (glGetGraphicsResetStatus() != GL_NO_ERROR) {
        fail("the OpenGL context was lost");
        return false;
    }
    if (!eglSwapBuffers(m_share->eglDisplay(), m_surface)) {
        fail("the picture could not be swapped in (EGL error " + eglCode() + ")");
        return false;
    }
    return true;
}

void GlWindowPresenter::fail(std::string_view reason) {
    // Once this is set, present returns false at once for every later picture.
    m_broken = true;
    ZRLog::logger(m_logCategory)->error("Stopped showing the Stage in window {:#x}: {}", m_window, reason);
}

void GlWindowPresenter::refuse(std::string_view reason) {
    // Refusals do not set m_broken, so a later valid picture is still shown; only the first
    // refusal is logged.
    if (m_refusedOnce) return;
    m_refusedOnce = true;
    ZRLog::logger(m_logCategory)->error("Did not show a picture in window {:#x}: {}", m_window, reason);
}

}  // namespace zoriva
