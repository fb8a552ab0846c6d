/*
 * Presents compositor textures in one X window through an EGL context made in the compositor's
 * share group. create checks the size, the platform and the window's visual, then picks a matching
 * config, makes the shared context, settles the route and builds the program, vertex array and
 * sampler used by drawPicture. present checks the picture's share group, then either draws into
 * the window surface and swaps, or copies or draws into a GL target whose pixels are read into the
 * shared memory image and put. Faults go through fail, which sets the broken flag for good.
 * Refused pictures log once and leave the presenter working.
 */
#include "zoriva/render/GlWindowPresenter.hpp"

#include <cmath>
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "GlFunctions.hpp"
#include "GlWindowPresenterSharedImage.hpp"
#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/render/GlProgram.hpp"
#include "zoriva/render/GlSurface.hpp"
#include "zoriva/x11/XReply.hpp"

// Last: Xlib defines macros (None, Bool, Status) that clash with ordinary names.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>

namespace zoriva {

namespace {

// Texture row 0 is the picture's top row. A window surface's y runs up; the
// rows read back for X run down, so there the target's row 0 is the top.
constexpr const char* vertexSource = R"(#version 430 core
layout(location = 0) uniform bool topRowFirst;
out vec2 uv;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    uv = vec2(corner.x, topRowFirst ? corner.y : 1.0 - corner.y);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// textureLod keeps llvmpipe off its blit path, which swaps red and blue when
// it scales a BGRA picture into a BGRA window (Mesa 22.3).
constexpr const char* fragmentSource = R"(#version 430 core
layout(binding = 0) uniform sampler2D picture;
in vec2 uv;
out vec4 colour;
void main() { colour = vec4(textureLod(picture, uv, 0.0).rgb, 1.0); }
)";

// Call straight after the failing EGL call, since eglGetError reports only the latest call's
// error.
std::string eglCode() {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
    return code;
}

// The visual of `window`, or none when the server does not know the window.
std::optional<xcb_visualid_t> windowVisual(Display* display, std::uint32_t window) {
    // One GetWindowAttributes round trip on the XCB connection behind the Xlib display.
    xcb_connection_t* c = XGetXCBConnection(display);
    const auto attributes =
        x11::reply(c, "GetWindowAttributes", xcb_get_window_attributes(c, window), xcb_get_window_attributes_reply);
    if (!attributes) return std::nullopt;
    return attributes->visual;
}

// A window surface needs a config whose native visual is the window's. The first call only counts
// the matching configs and the second fetches them. The first one whose EGL_NATIVE_VISUAL_ID
// equals `visual` is returned, or null when none matches.
EGLConfig configFor(EGLDisplay display, xcb_visualid_t visual) {
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                             EGL_RED_SIZE,     8,              EGL_GREEN_SIZE,      8,
                             EGL_BLUE_SIZE,    8,              EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(display, wanted, nullptr, 0, &count) || count <= 0) return nullptr;
    std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
    eglChooseConfig(display, wanted, configs.data(), count, &count);
    for (EGLint i = 0; i < count; ++i) {
        EGLint id = 0;
        eglGetConfigAttrib(display, configs[std::size_t(i)], EGL_NATIVE_VISUAL_ID, &id);
        if (xcb_visualid_t(id) == visual) return configs[std::size_t(i)];
    }
    return nullptr;
}

std::string_view routeName(GlWindowPresenter::Route route) {
    switch (route) {
        case GlWindowPresenter::Route::windowSurface: return "a window surface";
        case GlWindowPresenter::Route::sharedMemory: return "shared memory";
    }
    // Reached only for a value outside the enumerators.
    return "?";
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
    // eglCreateContext makes a context of the bound API, so desktop OpenGL must be bound first.
    if (!eglBindAPI(EGL_OPENGL_API)) return EGL_NO_CONTEXT;
    EGLContext context = eglCreateContext(display, config, share, withReset);
    // When EGL refuses the robust attributes, the list without a reset strategy is tried.
    if (context == EGL_NO_CONTEXT) context = eglCreateContext(display, config, share, plain);
    return context;
}

}  // namespace

// GL objects of the presenter's own context; vertex arrays are never shared.
struct GlWindowPresenter::Gl {
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint sampler = 0;
    // The shared memory route's target, of the window's size.
    GLuint framebuffer = 0;
    GLuint target = 0;
    PixelSize targetSize{};
};

GlWindowPresenter::GlWindowPresenter(std::shared_ptr<const GlContext> context, std::uint32_t window, PixelSize size,
                                     std::string_view logCategory)
    : m_share(std::move(context)), m_window(window), m_size(size), m_logCategory(logCategory) {}

std::unique_ptr<GlWindowPresenter> GlWindowPresenter::make(std::shared_ptr<const GlContext> context,
                                                           std::uint32_t window, PixelSize size,
                                                           std::string_view logCategory, std::optional<Route> route) {
    // A null context yields null without a log line.
    if (!context) return nullptr;
    std::unique_ptr<GlWindowPresenter> presenter(
        new GlWindowPresenter(std::move(context), window, size, logCategory));
    // On failure the presenter is destroyed here, and its destructor releases whatever create had
    // made so far.
    if (!presenter->create(route)) return nullptr;
    return presenter;
}

bool GlWindowPresenter::create(std::optional<Route> route) {
    const auto log = ZRLog::logger(m_logCategory);
    // Refused before any X or EGL call.
    if (m_size.width < 1 || m_size.height < 1) {
        log->error("Cannot show the Stage in window {:#x}: it is {}", m_window, m_size.description());
        return false;
    }
    auto* native = static_cast<Display*>(m_share->nativeDisplay());
    if (m_share->platform() != GlContext::Platform::x11 || native == nullptr) {
        log->error("Cannot show the Stage in window {:#x}: OpenGL does not run on the X display", m_window);
        return false;
    }
    // Also proves the window exists, at the cost of one round trip; present asks the server
    // nothing afterwards.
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
    // The route is settled before any surface is made. The shared memory route makes none and
    // leaves m_surface null.
    if (!chooseRoute(route)) return false;
    if (m_route == Route::windowSurface) {
        Window native_window = m_window;
        // For X11 windows this call takes a pointer to the Window, hence the local copy.
        m_surface = eglCreatePlatformWindowSurface(display, m_config, &native_window, nullptr);
        if (m_surface == EGL_NO_SURFACE) {
            log->error("Cannot show the Stage in window {:#x}: no window surface (EGL error {})", m_window,
                       eglCode());
            return false;
        }
    }
    // On the shared memory route m_surface is no surface, so the context is made current without
    // one.
    const ScopedCurrent current(display, m_context, m_surface);
    if (!current.ok()) {
        log->error("Cannot show the Stage in window {:#x}: the context cannot be made current (EGL error {})",
                   m_window, eglCode());
        return false;
    }
    // The main loop must never wait for a vertical blank.
    if (m_surface != EGL_NO_SURFACE) eglSwapInterval(display, 0);
    // m_gl is set before the compile check, so the destructor still deletes the vertex array and
    // sampler when the program fails.
    m_gl = std::make_unique<Gl>();
    m_gl->program = compileProgram("presenting", vertexSource, fragmentSource).program;
    glGenVertexArrays(1, &m_gl->vertexArray);
    glGenSamplers(1, &m_gl->sampler);
    glSamplerParameteri(m_gl->sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(m_gl->sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(m_gl->sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_gl->sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (m_gl->program == 0) {
        log->error("Cannot show the Stage in window {:#x}: the presenting program does not compile", m_window);
        return false;
    }
    log->debug("Showing the Stage in window {:#x} through {}", m_window, routeName(m_route));
    return true;
}

bool GlWindowPresenter::chooseRoute(std::optional<Route> wanted) {
    const auto log = ZRLog::logger(m_logCategory);
    const bool software = m_share->capabilities().softwareRenderer;
    // An explicit window surface, or no preference on a hardware renderer, never tries shared
    // memory.
    if (wanted == Route::windowSurface || (!wanted && !software)) {
        m_route = Route::windowSurface;
        return true;
    }
    std::string why;
    // `why` holds the reason when no image comes back.
    m_image = SharedWindowImage::make(DisplayString(static_cast<Display*>(m_share->nativeDisplay())), m_window, why);
    if (m_image) {
        m_route = Route::sharedMemory;
        return true;
    }
    // Only an explicit request for shared memory makes create fail. Otherwise the reason is logged
    // at info level, which is the line the test without MIT-SHM expects, and the window surface is
    // used.
    if (wanted) {
        log->error("Cannot show the Stage in window {:#x} through shared memory: {}", m_window, why);
        return false;
    }
    log->info("Showing the Stage in window {:#x} through a window surface: {}", m_window, why);
    m_route = Route::windowSurface;
    return true;
}

GlWindowPresenter::~GlWindowPresenter() {
    EGLDisplay display = m_share->eglDisplay();
    // m_gl exists only once create reached a current context; before that no GL object was made.
    if (m_gl && m_context != EGL_NO_CONTEXT) {
        // Current without the surface, which may belong to a window already gone.
        const ScopedCurrent current(display, m_context, EGL_NO_SURFACE);
        if (current.ok()) {
            glDeleteProgram(m_gl->program);
            glDeleteVertexArrays(1, &m_gl->vertexArray);
            glDeleteSamplers(1, &m_gl->sampler);
            // GL ignores deleting name 0, so a framebuffer and target that targetFor never made
            // need no check.
            glDeleteFramebuffers(1, &m_gl->framebuffer);
            glDeleteTextures(1, &m_gl->target);
        }
    }
    // Both are released even when create stopped part way.
    if (m_surface != EGL_NO_SURFACE) eglDestroySurface(display, m_surface);
    if (m_context != EGL_NO_CONTEXT) eglDestroyContext(display, m_context);
}

void GlWindowPresenter::resize(PixelSize size) {
    // A size below one pixel in either direction keeps the last size told.
    if (size.width >= 1 && size.height >= 1) m_size = size;
}

void GlWindowPresenter::windowDestroyed() {
    // Guarded so that a second call logs no second line.
    if (!m_broken) fail("the window is gone");
}

void GlWindowPresenter::finish() {
    // On the shared memory route the image does the waiting. Otherwise one sync runs on the
    // display's connection and its result is ignored.
    if (m_image) {
        m_image->finish();
        return;
    }
    static_cast<void>(x11::sync(XGetXCBConnection(static_cast<Display*>(m_share->nativeDisplay()))));
}

bool GlWindowPresenter::present(const std::shared_ptr<Surface>& surface, const Rect& destination,
                                RGBA background) {
    // A broken presenter never draws again, because nothing clears the flag that fail sets.
    if (m_broken) return false;
    const auto* picture = dynamic_cast<const GlSurface*>(surface.get());
    if (picture == nullptr) {
        // Both refusals share one flag. Later refusals return false silently, and the presenter
        // stays usable.
        refuse("the picture is not an OpenGL texture");
        return false;
    }
    // Share groups are compared by the compositor's EGL context: the picture's context must be the
    // one this presenter shares with.
    if (picture->context() == nullptr || picture->context()->eglContext() != m_share->eglContext()) {
        refuse("the picture belongs to another OpenGL share group");
        return false;
    }
    if (m_route == Route::sharedMemory) return drawToSharedMemory(*picture, destination, background);
    return drawToWindow(picture->texture(), destination, background);
}

// Mesa sizes the surface's buffers from the server as it validates them;
// the viewport follows the size the owner told.
bool GlWindowPresenter::drawToWindow(std::uint32_t texture, const Rect& destination, RGBA background) {
    // Made current with the window surface, so the draw lands in its back buffer.
    const ScopedCurrent current(m_share->eglDisplay(), m_context, m_surface);
    if (!current.ok()) {
        fail("the context cannot be made current (EGL error " + eglCode() + ")");
        return false;
    }
    // false: the window surface's y runs up, so drawPicture flips both the viewport and the
    // texture rows.
    drawPicture(texture, destination, background, false);
    // Checked before the swap, so output from a lost context is never shown.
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

// A picture that fills the window one pixel for one (the cover window's
// case) is copied as it is: on a software renderer the draw would cost more
// than everything else together.
bool GlWindowPresenter::drawToSharedMemory(const GlSurface& picture, const Rect& destination, RGBA background) {
    // A buffer of the window's size as last told. It is empty when the segment cannot be had, and
    // the image's own failure is used as the reason when it has one.
    const std::span<std::uint8_t> pixels = m_image->pixels(m_size);
    if (pixels.empty()) {
        fail(m_image->failure().value_or("no shared memory for the picture"));
        return false;
    }
    // No surface is needed: the work goes to the offscreen target, or is a direct texture read.
    const ScopedCurrent current(m_share->eglDisplay(), m_context, EGL_NO_SURFACE);
    if (!current.ok()) {
        fail("the context cannot be made current (EGL error " + eglCode() + ")");
        return false;
    }
    // Rows are packed without padding, as the segment holds them.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The copy ignores `background` because the picture covers every window pixel. Texture row 0
    // is the top row, which is also X's first row, so no flip is needed.
    if (fillsOneForOne(picture, destination)) {
        glBindTexture(GL_TEXTURE_2D, picture.texture());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    } else {
        if (!targetFor(m_size)) {
            fail("no OpenGL target of " + m_size.description());
            return false;
        }
        // true: rows run down as X expects, so the read-back needs no flip.
        drawPicture(picture.texture(), destination, background, true);
        // Reads from the framebuffer that targetFor left bound; the default framebuffer is bound
        // again afterwards.
        glReadPixels(0, 0, GLsizei(m_size.width), GLsizei(m_size.height), GL_BGRA, GL_UNSIGNED_BYTE,
                     pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    if (glGetGraphicsResetStatus() != GL_NO_ERROR) {
        fail("the OpenGL context was lost");
        return false;
    }
    // The segment goes to the server only after the reset check, so a lost context puts nothing.
    m_image->put();
    return true;
}

bool GlWindowPresenter::fillsOneForOne(const GlSurface& picture, const Rect& destination) const {
    // Example: a 160 by 90 picture in a 160 by 90 window with edges 0.3, 0, 160.4, 90 rounds to 0,
    // 0, 160, 90 and is copied. A right edge of 159.4 rounds to 159, so that picture is drawn
    // instead.
    return picture.width() == m_size.width && picture.height() == m_size.height &&
           std::lround(destination.minX()) == 0 && std::lround(destination.minY()) == 0 &&
           std::lround(destination.maxX()) == m_size.width && std::lround(destination.maxY()) == m_size.height;
}

// Clears the bound target to `background` and draws the picture into
// `destination` (window pixels, y down, edges rounded to whole pixels).
void GlWindowPresenter::drawPicture(std::uint32_t texture, const Rect& destination, RGBA background,
                                    bool topRowFirst) {
    const auto height = GLint(m_size.height);
    glViewport(0, 0, GLsizei(m_size.width), height);
    // Alpha is forced to 1, as the fragment shader also writes it.
    glClearColor(background.r, background.g, background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const auto left = std::lround(destination.minX());
    const auto right = std::lround(destination.maxX());
    const auto top = std::lround(destination.minY());
    const auto bottom = std::lround(destination.maxY());
    // A destination that rounds to nothing leaves only the cleared background.
    if (right <= left || bottom <= top) return;
    // GL's viewport origin is the bottom-left, so for the window surface the top edge is flipped.
    // With height 90 and a destination from 10 to 40, the viewport starts at y 50 and is 30 high.
    glViewport(GLint(left), GLint(topRowFirst ? top : height - bottom), GLsizei(right - left),
               GLsizei(bottom - top));
    glUseProgram(m_gl->program);
    // Location 0 is the vertex shader's topRowFirst.
    glUniform1i(0, topRowFirst ? 1 : 0);
    // The strip's four corners come from gl_VertexID and no buffer is read, but the core profile
    // still requires a bound vertex array.
    glBindVertexArray(m_gl->vertexArray);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindSampler(0, m_gl->sampler);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Binds a framebuffer whose colour target has `size`, remade when the size changes.
bool GlWindowPresenter::targetFor(PixelSize size) {
    // The framebuffer is made once and left bound for drawPicture and glReadPixels.
    if (m_gl->framebuffer == 0) glGenFramebuffers(1, &m_gl->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_gl->framebuffer);
    // Kept while the size matches. glTexStorage2D storage is immutable, so a new size needs a new
    // texture.
    if (m_gl->target != 0 && m_gl->targetSize == size) return true;
    glDeleteTextures(1, &m_gl->target);
    glGenTextures(1, &m_gl->target);
    glBindTexture(GL_TEXTURE_2D, m_gl->target);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, GLsizei(size.width), GLsizei(size.height));
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_gl->target, 0);
    m_gl->targetSize = size;
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GlWindowPresenter::fail(std::string_view reason) {
    // Each call logs a line. windowDestroyed and present return early once broken, so a presenter
    // normally logs one stop.
    m_broken = true;
    ZRLog::logger(m_logCategory)->error("Stopped showing the Stage in window {:#x}: {}", m_window, reason);
}

void GlWindowPresenter::refuse(std::string_view reason) {
    // One flag covers all refusals, so a stream of wrong pictures logs a single line.
    if (m_refusedOnce) return;
    m_refusedOnce = true;
    ZRLog::logger(m_logCategory)->error("Did not show a picture in window {:#x}: {}", m_window, reason);
}

std::ostream& operator<<(std::ostream& out, GlWindowPresenter::Route route) { return out << routeName(route); }

}  // namespace zoriva
