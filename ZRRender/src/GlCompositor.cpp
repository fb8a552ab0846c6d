/*
 * Composites a RenderFrame into a pooled GL target. Chrome turns each tile into one or more Draw
 * entries carrying QuadUniforms, and tiles that resample also queue jobs in a ScalingPlan. draw
 * then sizes the surround and scale scratch textures, uploads any CPU-resampled pixels, and packs
 * every job's and draw's uniforms into one buffer. It runs the surround pass, the scale pass and
 * the stage pass onto the target in that order. Surfaces the frame reads are held in use until
 * draw returns, and GPU time is read back a frame later unless the caller waits.
 */
#include "zoriva/render/GlCompositor.hpp"

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "GlFunctions.hpp"
#include "zoriva/foundation/MemorySurface.hpp"
#include "zoriva/foundation/Overloaded.hpp"
#include "zoriva/foundation/ZRLog.hpp"
#include "zoriva/render/Chrome.hpp"
#include "zoriva/render/CpuPrescale.hpp"
#include "zoriva/render/Draw.hpp"
#include "zoriva/render/FreeTypeRasterizer.hpp"
#include "zoriva/render/GlSurfaceTextures.hpp"
#include "zoriva/render/GlTextTexture.hpp"
#include "zoriva/render/ProgramVariant.hpp"
#include "zoriva/render/ScalingPlan.hpp"
#include "zoriva/render/ScratchTarget.hpp"
#include "zoriva/render/SurfaceTextureCache.hpp"
#include "zoriva/render/TargetPool.hpp"
#include "zoriva/render/TextCache.hpp"
#include "zoriva/render/TileParts.hpp"
#include "zoriva/render/TileUniforms.hpp"

namespace zoriva {

namespace {

// Tiles whose opacity is at or below this add nothing to the frame, not even a shadow.
constexpr float skippedOpacity = 0.002f;
// Texture units the programs sample: a view's encoded texture, its linear texture, and the
// surround map. encode binds the shared linear-filtering sampler to all three.
constexpr GLuint encodedUnit = 0;
constexpr GLuint linearUnit = 1;
constexpr GLuint surroundUnit = 2;

// Rejects NaN or infinite coordinates and zero or negative sizes, so a tile with a zero-width
// destination adds no draws at all.
bool drawable(const Rect& rect) {
    return std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
           std::isfinite(rect.height) && rect.width > 0 && rect.height > 0;
}

// Selects the unit first because glBindTexture binds to whichever unit is active; that unit stays
// active afterwards.
void bindTexture(GLuint unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// Formats the code in hex, e.g. GL_INVALID_OPERATION gives "GL error 0x0502"; 32 bytes hold any
// such text.
std::string glErrorText(GLenum error) {
    char text[32];
    std::snprintf(text, sizeof text, "GL error 0x%04X", static_cast<unsigned>(error));
    return text;
}

// Holds each surface a frame reads in use until the frame is submitted.
class SurfacesInUse {
public:
    SurfacesInUse() = default;
    // Copies are deleted so that no use count can be lowered twice.
    SurfacesInUse(const SurfacesInUse&) = delete;
    SurfacesInUse& operator=(const SurfacesInUse&) = delete;
    // Runs on every return path of draw, including the early nullptr ones, so each count raised by
    // add is lowered exactly once.
    ~SurfacesInUse() {
        for (const auto& surface : m_surfaces) surface->decrementUseCount();
    }
    void add(std::shared_ptr<Surface> surface) {
        surface->incrementUseCount();
        m_surfaces.push_back(std::move(surface));
    }
    std::size_t size() const { return m_surfaces.size(); }

private:
    std::vector<std::shared_ptr<Surface>> m_surfaces;
};

}  // namespace

// The fixed GL objects of one compositor.
struct GlCompositor::GlObjects {
    GLuint vertexArray = 0;
    GLuint sampler = 0;
    GLuint nearestSampler = 0;  // for copies, which llvmpipe blits only through a nearest sampler
    GLuint uniformBuffer = 0;
    // Bytes allocated in uniformBuffer; uploadUniforms grows it and never shrinks it.
    GLsizeiptr uniformCapacity = 0;
    // Distance from one quad's uniforms to the next, a multiple of the offset alignment so each
    // can be bound by range.
    GLsizeiptr uniformStride = 0;
    // A 1 x 1 single-channel texture, made in the constructor.
    GLuint placeholderSurround = 0;
    // Zero when the context has no timer queries; every timer call checks it.
    GLuint timer = 0;
};

// What one call of draw builds before any GL pass. It holds the stage draws in painting order and
// the scaling jobs. It also holds the scratch textures prepareScratch fetches for them, which stay
// empty when no job needs them.
struct GlCompositor::Frame {
    std::vector<Draw> draws;
    ScalingPlan plan;
    std::optional<ScratchTarget::Texture> surround{};
    std::optional<ScratchTarget::Texture> scaled{};
};

GlCompositor::GlCompositor(std::shared_ptr<GlContext> context, std::unique_ptr<TextRasterizer> rasterizer,
                           std::optional<std::filesystem::path> programCache)
    : m_context(std::move(context)), m_gl(std::make_unique<GlObjects>()) {
    // Every GL call below needs this context current.
    if (!m_context || !m_context->makeCurrent()) {
        throw CreationError("A GPU resource could not be created: context");
    }
    m_programs = std::make_unique<GlPrograms>(*m_context, std::move(programCache));
    // Drains earlier errors so that the single glGetError check after setup reports only this
    // setup's failures.
    while (glGetError() != GL_NO_ERROR) {
    }
    GlObjects& gl = *m_gl;
    glGenVertexArrays(1, &gl.vertexArray);
    glGenSamplers(1, &gl.sampler);
    glSamplerParameteri(gl.sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(gl.sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(gl.sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(gl.sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenSamplers(1, &gl.nearestSampler);
    glSamplerParameteri(gl.nearestSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(gl.nearestSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(gl.nearestSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(gl.nearestSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenBuffers(1, &gl.uniformBuffer);
    const GLsizeiptr alignment = std::max(m_context->capabilities().uniformBufferOffsetAlignment, 16);
    // Rounds the uniform size up to the alignment, which is at least 16. A 200-byte QuadUniforms
    // with 256-byte alignment gives a stride of 256; with 16 it gives 208.
    gl.uniformStride = (GLsizeiptr(sizeof(QuadUniforms)) + alignment - 1) / alignment * alignment;
    glGenTextures(1, &gl.placeholderSurround);
    glBindTexture(GL_TEXTURE_2D, gl.placeholderSurround);
    // One fully light texel, which the stage reads when a frame has no surround maps.
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_R8, 1, 1);
    const std::uint8_t light = 255;
    // Row alignment 1 suits the one-byte upload; it is put back to the GL default of 4 right
    // after, so later uploads are not read with the wrong row padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_RED, GL_UNSIGNED_BYTE, &light);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (m_context->capabilities().timerQuery) glGenQueries(1, &gl.timer);
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        throw CreationError("A GPU resource could not be created: placeholder texture (" + glErrorText(error) + ")");
    }

    m_pool = std::make_unique<TargetPool>(m_context);
    m_surfaces = std::make_unique<SurfaceTextureCache>(std::make_unique<GlSurfaceTextures>());
    if (!rasterizer) rasterizer = std::make_unique<FreeTypeRasterizer>();
    // The callback keeps its own reference to the context, so uploading text does not depend on
    // the compositor's pointer.
    m_text = std::make_unique<TextCache>(std::move(rasterizer), [context = m_context](const TextMask& mask) {
        return std::shared_ptr<const TextTexture>(GlTextTexture::upload(context, mask));
    });
    m_surroundScratch = std::make_unique<ScratchTarget>(m_context, ScratchTarget::Format::coverage, "Zoriva surround maps");
    m_scaleScratch = std::make_unique<ScratchTarget>(m_context, ScratchTarget::Format::colour, "Zoriva scaled tiles");
    // CPU prescaling starts on only for a software renderer; setSettings replaces it with whatever
    // the caller passes.
    m_settings.prescaleOnCpu = m_context->capabilities().softwareRenderer;
    // Must come last, because it draws frames, which need the programs, GL objects, caches and
    // scratches made above.
    prepareResampling();
}

namespace {

// One tile per square of tap pairs, 1 to 3 (enlargements and reductions up to
// 5:1), each with an interior and a rim, from a surface whose sides are not
// powers of two, like a captured display's.
RenderFrame resamplingPicture() {
    // The three tiles sit side by side, 50 + 20 + 10 = 80 wide, filling the 80 by 50 canvas.
    const std::shared_ptr<Surface> surface = MemorySurface::make(45, 45);
    const auto tile = [&](Rect place) {
        return RenderTile{.source = tileSource::Surface{surface}, .srcRect = {0, 0, 1, 1}, .dstRect = place};
    };
    return {.canvas = {80, 50}, .background = {}, .tiles = {tile({0, 0, 50, 50}), tile({50, 0, 20, 20}), tile({70, 0, 10, 10})},
            .slate = slate::None{}};
}

}  // namespace

// llvmpipe compiles a program for the state it is drawn with on its first
// draw, which costs a frame 100-200 ms per program. Drawing a small picture
// now, through the same passes, moves that cost to start-up for every tile
// whose pairs fit in 3 x 3 (any built variant that covers a tile draws it), so
// the first frame of such a ratio is not late; where reductions are computed
// on the CPU, a second drawing builds the programs that draw them 1:1. It
// uses a pool and a surface cache of its own, so no target, texture or count
// stays behind.
void GlCompositor::prepareResampling() {
    auto pool = std::make_unique<TargetPool>(m_context);
    auto surfaces = std::make_unique<SurfaceTextureCache>(std::make_unique<GlSurfaceTextures>());
    // The warm-up draws run through a throwaway pool and cache. The second pair of swaps restores
    // the real ones, and the throwaway ones are freed when this returns.
    std::swap(pool, m_pool);
    std::swap(surfaces, m_surfaces);
    const bool onCpu = m_settings.prescaleOnCpu;
    // Forced off for the first drawing, so the GPU resampling variants are built even on a
    // software renderer.
    m_settings.prescaleOnCpu = false;
    draw(resamplingPicture(), true);
    m_settings.prescaleOnCpu = onCpu;
    if (onCpu) draw(resamplingPicture(), true);
    std::swap(pool, m_pool);
    std::swap(surfaces, m_surfaces);
    // Clears the CPU time, GPU time and tile count that the waiting warm-up draws recorded.
    m_stats = {};
}

GlCompositor::~GlCompositor() {
    // The helpers are released even when switching failed. GL names are deleted only when it
    // succeeded, and the previous context is restored when current goes out of scope.
    const ScopedCurrent current(*m_context);
    m_text.reset();
    m_surfaces.reset();
    m_surroundScratch.reset();
    m_scaleScratch.reset();
    m_pool.reset();
    if (!current.ok()) return;
    const GlObjects& gl = *m_gl;
    glDeleteVertexArrays(1, &gl.vertexArray);
    glDeleteSamplers(1, &gl.sampler);
    glDeleteSamplers(1, &gl.nearestSampler);
    glDeleteBuffers(1, &gl.uniformBuffer);
    glDeleteTextures(1, &gl.placeholderSurround);
    if (gl.timer) glDeleteQueries(1, &gl.timer);
    m_programs.reset();
}

std::shared_ptr<Surface> GlCompositor::render(const RenderFrame& frame) { return draw(frame, false); }

std::shared_ptr<Surface> GlCompositor::renderAndWait(const RenderFrame& frame) { return draw(frame, true); }

// Builds one frame and submits it. It returns nullptr when the context cannot be made current or
// is lost, the pool gives no target, a scratch or program is missing, or GL reports an error. With
// wait it blocks in glFinish and reads this frame's GPU time. Without it, it only flushes, and the
// next call picks the time up.
std::shared_ptr<GlSurface> GlCompositor::draw(const RenderFrame& picture, bool wait) {
    const auto start = std::chrono::steady_clock::now();
    if (!m_context->makeCurrent()) return nullptr;
    if (m_context->isLost()) {
        // Loss is logged only on the first frame it stops; later frames return nullptr silently.
        if (!m_reportedLoss) ZRLog::logger("render")->error("Frame failed to schedule: {}", "the OpenGL context was lost");
        m_reportedLoss = true;
        return nullptr;
    }
    // Non-blocking: takes the previous frame's GPU time only if its query has finished, before the
    // query is begun again below.
    collectTimer(false);
    const auto target = m_pool->next(picture.canvas);
    if (!target) return nullptr;

    Chrome chrome(picture.canvas, *m_text, m_settings.strings, m_settings.tileOutline);
    chrome.draws.reserve(32);
    Frame frame{.draws = {}, .plan = ScalingPlan(picture.canvas)};
    SurfacesInUse inUse;
    // A slate replaces the tiles: when one is set, no tile is drawn and no surface is counted.
    if (std::holds_alternative<slate::None>(picture.slate)) {
        for (const RenderTile& tile : picture.tiles) {
            if (auto surface = addTile(tile, chrome, frame.plan)) inUse.add(std::move(surface));
        }
    } else {
        chrome.slate(picture.slate);
    }
    // Called after every tile has asked the cache for its views, with whether any surface was
    // read.
    m_surfaces->endFrame(inUse.size() > 0);
    frame.draws = std::move(chrome.draws);

    // Drains stale errors so that the check after the flush sees only this frame's.
    while (glGetError() != GL_NO_ERROR) {
    }
    // On failure the pool is not advanced, because advance is reached only by a submitted frame.
    if (!prepareScratch(frame)) return nullptr;
    if (m_gl->timer) glBeginQuery(GL_TIME_ELAPSED, m_gl->timer);
    const bool encoded = encode(frame, target->framebuffer, picture);
    if (m_gl->timer) glEndQuery(GL_TIME_ELAPSED);
    if (wait) glFinish();
    else glFlush();
    const GLenum error = glGetError();
    if (!encoded) return nullptr;
    if (error != GL_NO_ERROR || m_context->isLost()) {
        ZRLog::logger("render")->error("Frame failed to schedule: {}",
                                       error != GL_NO_ERROR ? glErrorText(error) : "the OpenGL context was lost");
        return nullptr;
    }
    // The tile count is kept with the pending query, so collectTimer reports both for the same
    // frame.
    m_timerPending = m_gl->timer != 0;
    m_pendingSurfaceTiles = static_cast<std::int64_t>(inUse.size());
    if (wait) collectTimer(true);
    m_pool->advance();
    m_stats.cpuTime = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return target->surface;
}

// With wait false it returns at once unless the result is ready, leaving the query pending; with
// wait true it blocks on the result. Nanoseconds become seconds: 2,500,000 ns gives 0.0025.
void GlCompositor::collectTimer(bool wait) {
    if (!m_timerPending) return;
    GLint available = GL_FALSE;
    if (!wait) glGetQueryObjectiv(m_gl->timer, GL_QUERY_RESULT_AVAILABLE, &available);
    if (!wait && available != GL_TRUE) return;
    GLuint64 nanoseconds = 0;
    glGetQueryObjectui64v(m_gl->timer, GL_QUERY_RESULT, &nanoseconds);
    m_stats.gpuTime = static_cast<double>(nanoseconds) * 1e-9;
    m_stats.surfaceTiles = m_pendingSurfaceTiles;
    m_timerPending = false;
}

// Returns the surface the tile reads, or nullptr when it reads none. A tile that passes the checks
// gets its shadow first, so the shadow is painted under the tile.
std::shared_ptr<Surface> GlCompositor::addTile(const RenderTile& tile, Chrome& chrome, ScalingPlan& plan) {
    // Written as a negated comparison so that a NaN opacity is skipped as well.
    if (!(tile.opacity > skippedOpacity) || !drawable(tile.dstRect)) return nullptr;
    chrome.shadow(tile);
    std::shared_ptr<Surface> used;
    // Each branch returns whether the tile may carry a label; only ghosts return false.
    const bool labelled = std::visit(
        Overloaded{[&](const tileSource::Surface& source) {
                       used = addSurfaceTile(tile, source.surface, chrome, plan);
                       return true;
                   },
                   [&](const tileSource::Placeholder& placeholder) {
                       chrome.standIn(tile, false, placeholder.word, true);
                       return true;
                   },
                   [&](tileSource::Blank) {
                       chrome.standIn(tile, true, m_settings.strings.hiddenWord, false);
                       return true;
                   },
                   [&](tileSource::Ghost) {
                       chrome.ghost(tile);
                       return false;
                   }},
        tile.source);
    if (labelled && tile.label) chrome.label(*tile.label, tile.dstRect, tile.opacity);
    return used;
}

// Tries three ways to draw a surface tile, in order: CPU resampling into the scale scratch, GPU
// resampling into it when sharpening is on, and sampling the surface's views directly. A null
// surface, an unmapped tile or views the cache cannot give become an unavailable marker and return
// nullptr.
std::shared_ptr<Surface> GlCompositor::addSurfaceTile(const RenderTile& tile,
                                                      const std::shared_ptr<Surface>& surface,
                                                      Chrome& chrome, ScalingPlan& plan) {
    if (!surface) {
        chrome.unavailable(tile);
        return nullptr;
    }
    const QuadUniforms base = chrome.withTileEdge(
        chrome.baseUniforms(tile.dstRect, tile.cornerRadius, tile.opacity), tile, true);
    const auto mapped = surfaceUniforms(base, surface->width(), surface->height(), tile.srcRect,
                                        tile.dstRect, m_settings.sharpening, m_settings.filterSpace);
    // A mapping marked isUnity skips both resampling paths.
    if (mapped && !mapped->isUnity) {
        // On success the cache is never asked for the surface's views.
        if (const auto scaled = addCpuScaled(mapped->uniforms, tile, surface, plan)) {
            for (const QuadUniforms& part : tileParts(*scaled)) chrome.draws.push_back({draw::ScaledTile{}, part});
            return surface;
        }
    }
    // The linear views are asked for only when the tile resamples outside gamma space.
    const bool filtersInLinearLight = mapped && !mapped->isUnity && m_settings.filterSpace != FilterSpace::gamma;
    const auto views = mapped ? m_surfaces->views(*surface, filtersInLinearLight) : std::nullopt;
    if (!mapped || !views) {
        chrome.unavailable(tile);
        return nullptr;
    }
    QuadUniforms uniforms = mapped->uniforms;
    if (!mapped->isUnity) {
        if (m_settings.filterSpace == FilterSpace::adaptive) {
            // With no room for a surround map, the tile falls back to gamma filtering by writing
            // that enum value into srcC[1].
            if (const auto withMap = plan.addSurround(uniforms, *views, tile.dstRect)) uniforms = *withMap;
            else uniforms.srcC[1] = static_cast<float>(FilterSpace::gamma);
        }
        if (m_settings.sharpening > 0) {
            // When addScaled gives uniforms, the tile is drawn from the scale scratch instead of
            // its views.
            if (const auto scaled = plan.addScaled(uniforms, *views, tile.dstRect, m_settings.sharpening)) {
                for (const QuadUniforms& part : tileParts(*scaled)) chrome.draws.push_back({draw::ScaledTile{}, part});
                return surface;
            }
        }
    }
    // tileParts may split one quad into several draws; each keeps the same views.
    for (const QuadUniforms& part : tileParts(uniforms)) chrome.draws.push_back({draw::Tile{*views}, part});
    return surface;
}

// A large gamma-space reduction on a software renderer: the CPU resamples the
// surface's pixels into the scale scratch and the whole surface is never
// uploaded. None when it does not apply or the scratch has no room.
std::optional<QuadUniforms> GlCompositor::addCpuScaled(const QuadUniforms& uniforms, const RenderTile& tile,
                                                       const std::shared_ptr<Surface>& surface, ScalingPlan& plan) {
    // Only bgra8 pixels holding the whole image are taken, matching the GL_BGRA upload in
    // uploadCpuScaled.
    if (!m_settings.prescaleOnCpu || m_settings.filterSpace != FilterSpace::gamma || !worthPrescalingOnCpu(uniforms) ||
        surface->pixelFormat() != PixelFormat::bgra8) {
        return std::nullopt;
    }
    const auto pixels = surface->pixels();
    if (!pixels || !pixels->holdWholeImage(surface->width(), surface->height())) return std::nullopt;
    return plan.addScaledOnCpu(uniforms, surface, tile.dstRect, m_settings.sharpening);
}

namespace {

// The uniforms of every quad of a frame in one buffer, bound per draw by range.
class UniformUpload {
public:
    explicit UniformUpload(std::size_t stride) : m_stride(stride) {}

    // Each add takes one stride, zero-padded past sizeof(QuadUniforms); with a 208-byte stride,
    // three adds return 0, 208 and 416.
    std::size_t add(const QuadUniforms& uniforms) {
        const std::size_t at = m_bytes.size();
        m_bytes.resize(at + m_stride);
        std::memcpy(m_bytes.data() + at, &uniforms, sizeof uniforms);
        return at;
    }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    std::size_t m_stride;
    std::vector<std::uint8_t> m_bytes;
};

// Replaces the canvas size and its reciprocals with the scratch's: 512 by 128 gives {512, 128,
// 0.001953125, 0.0078125}.
QuadUniforms onScratch(QuadUniforms uniforms, const ScratchTarget::Texture& scratch) {
    const auto w = static_cast<float>(scratch.width), h = static_cast<float>(scratch.height);
    uniforms.canvas = {w, h, 1 / w, 1 / h};
    return uniforms;
}

// Binds one quad's uniforms to binding point 0; the offset must be a multiple of the alignment,
// which the stride guarantees.
void bindUniforms(GLuint buffer, std::size_t offset) {
    glBindBufferRange(GL_UNIFORM_BUFFER, 0, buffer, GLintptr(offset), GLsizeiptr(sizeof(QuadUniforms)));
}

// No vertex attribute is set up, so the programs produce the four corners themselves.
void drawQuad() { glDrawArrays(GL_TRIANGLE_STRIP, 0, 4); }

}  // namespace

// The scratch textures the frame's passes need, with the CPU's share of the
// scale pass already in place; done before the frame's GPU time is counted.
bool GlCompositor::prepareScratch(Frame& frame) {
    // Each scratch is fetched only when a job needs it, sized to its packer's width and used
    // height; otherwise idleFrame is called. A missing texture or failed CPU upload fails the
    // frame.
    const ScalingPlan& plan = frame.plan;
    if (!plan.surroundJobs.empty()) {
        frame.surround = m_surroundScratch->texture(plan.surroundPacker.width, plan.surroundPacker.usedHeight);
        if (!frame.surround) return false;
    } else {
        m_surroundScratch->idleFrame();
    }
    // CPU jobs count too, since their pixels land in the same scale scratch.
    if (!plan.scaleJobs.empty() || !plan.cpuScaleJobs.empty()) {
        frame.scaled = m_scaleScratch->texture(plan.scalePacker.width, plan.scalePacker.usedHeight);
        if (!frame.scaled || !uploadCpuScaled(plan, frame.scaled->texture)) return false;
    } else {
        m_scaleScratch->idleFrame();
    }
    return true;
}

namespace {

// Scratch passes replace what they draw.
void drawInto(const ScratchTarget::Texture& scratch) {
    // Nothing is cleared, so areas no job covers keep their earlier contents.
    glBindFramebuffer(GL_FRAMEBUFFER, scratch.framebuffer);
    glViewport(0, 0, GLsizei(scratch.width), GLsizei(scratch.height));
    glDisable(GL_BLEND);
}

}  // namespace

// Where each pass's uniforms start in the frame's uniform buffer.
struct GlCompositor::UniformOffsets {
    // Each vector is indexed like surroundJobs, scaleJobs and draws, respectively.
    std::vector<std::size_t> surround;
    std::vector<std::size_t> scale;
    std::vector<std::size_t> stage;
};

// Uploads all uniforms, sets the state the passes share, and runs them in order, stopping at the
// first one that fails. The blend function expects premultiplied colour.
bool GlCompositor::encode(const Frame& frame, std::uint32_t framebuffer, const RenderFrame& picture) {
    const UniformOffsets at = uploadUniforms(frame);
    glBindVertexArray(m_gl->vertexArray);
    for (GLuint unit : {encodedUnit, linearUnit, surroundUnit}) glBindSampler(unit, m_gl->sampler);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    // sRGB writes are off, so values reach the target exactly as the shaders write them.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);
    // Order matters: the stage samples the surround map and scaled tiles that the first two passes
    // draw.
    const bool drawn = drawSurround(frame, at.surround) && drawScaled(frame, at.scale) &&
                       drawStage(frame, at.stage, framebuffer, picture);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return drawn;
}

GlCompositor::UniformOffsets GlCompositor::uploadUniforms(const Frame& frame) {
    GlObjects& gl = *m_gl;
    UniformUpload upload(static_cast<std::size_t>(gl.uniformStride));
    UniformOffsets at;
    // Dereferences the scratch textures, which prepareScratch has set whenever there are jobs of
    // that kind.
    for (const auto& job : frame.plan.surroundJobs) at.surround.push_back(upload.add(onScratch(job.uniforms, *frame.surround)));
    for (const auto& job : frame.plan.scaleJobs) at.scale.push_back(upload.add(onScratch(job.uniforms, *frame.scaled)));
    for (const Draw& draw : frame.draws) at.stage.push_back(upload.add(draw.uniforms));

    glBindBuffer(GL_UNIFORM_BUFFER, gl.uniformBuffer);
    const auto needed = GLsizeiptr(upload.bytes().size());
    if (needed > gl.uniformCapacity) {
        // Grows to at least double: from 4096 bytes, a need of 5000 gives 8192, and a need of
        // 10000 gives 10000. glBufferData drops the old contents, which are rewritten in full
        // below.
        gl.uniformCapacity = std::max(needed, 2 * gl.uniformCapacity);
        glBufferData(GL_UNIFORM_BUFFER, gl.uniformCapacity, nullptr, GL_DYNAMIC_DRAW);
    }
    if (needed > 0) glBufferSubData(GL_UNIFORM_BUFFER, 0, needed, upload.bytes().data());
    return at;
}

// The adaptive filter space's maps of how light each tile's surroundings are;
// without them, the stage reads the placeholder, which says "light".
bool GlCompositor::drawSurround(const Frame& frame, const std::vector<std::size_t>& uniformsAt) {
    const auto& surround = frame.surround;
    if (!surround) {
        bindTexture(surroundUnit, m_gl->placeholderSurround);
        return true;
    }
    drawInto(*surround);
    for (std::size_t i = 0; i < frame.plan.surroundJobs.size(); ++i) {
        const auto& job = frame.plan.surroundJobs[i];
        // Programs are looked up by variant; a zero result fails the frame.
        const GLuint program = (*m_programs)(GlPrograms::surround, surroundVariant(job.uniforms));
        if (!program) return false;
        glUseProgram(program);
        bindTexture(encodedUnit, job.views.encoded);
        bindUniforms(m_gl->uniformBuffer, uniformsAt[i]);
        drawQuad();
    }
    // Stays bound on the surround unit through drawScaled, which binds only the other two units,
    // so the stage reads it.
    bindTexture(surroundUnit, surround->texture);
    return true;
}

bool GlCompositor::drawScaled(const Frame& frame, const std::vector<std::size_t>& uniformsAt) {
    const auto& scaled = frame.scaled;
    if (!scaled) return true;
    drawInto(*scaled);
    for (std::size_t i = 0; i < frame.plan.scaleJobs.size(); ++i) {
        const auto& job = frame.plan.scaleJobs[i];
        const GLuint program = (*m_programs)(GlPrograms::prescale, prescaleVariant(job.uniforms));
        if (!program) return false;
        glUseProgram(program);
        bindTexture(encodedUnit, job.views.encoded);
        bindTexture(linearUnit, job.views.linear);
        bindUniforms(m_gl->uniformBuffer, uniformsAt[i]);
        drawQuad();
    }
    return true;
}

// Clears the target to the background premultiplied by its alpha, e.g. {1, 0.5, 0, 0.5} clears to
// {0.5, 0.25, 0, 0.5}. It then draws every Draw in order, toggling blending only when
// isOpaqueInterior changes and calling glUseProgram only when the program changes.
bool GlCompositor::drawStage(const Frame& frame, const std::vector<std::size_t>& uniformsAt, std::uint32_t framebuffer,
                             const RenderFrame& picture) {
    GlObjects& gl = *m_gl;
    GlPrograms& programs = *m_programs;
    const auto& scaled = frame.scaled;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, GLsizei(picture.canvas.width), GLsizei(picture.canvas.height));
    const RGBA& bg = picture.background;
    glClearColor(bg.r * bg.a, bg.g * bg.a, bg.b * bg.a, bg.a);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    bool blending = true;
    GLuint current = 0;
    // Copies read through the nearest sampler and other tiles through the linear one; the sampler
    // is rebound on every tile draw.
    const auto tileProgram = [&](const ProgramVariant& variant) {
        glBindSampler(encodedUnit, variant.copy ? gl.nearestSampler : gl.sampler);
        return programs(GlPrograms::tile, variant);
    };
    for (std::size_t i = 0; i < frame.draws.size(); ++i) {
        if (const bool blend = !isOpaqueInterior(frame.draws[i].uniforms); blend != blending) {
            blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
            blending = blend;
        }
        const GLuint program = std::visit(
            Overloaded{[&](const draw::Tile& tile) {
                           bindTexture(encodedUnit, tile.views.encoded);
                           bindTexture(linearUnit, tile.views.linear);
                           return tileProgram(tileVariant(frame.draws[i].uniforms));
                       },
                       [&](const draw::ScaledTile&) {
                           // Scaled tiles read the scale scratch through both units.
                           bindTexture(encodedUnit, scaled ? scaled->texture : 0);
                           bindTexture(linearUnit, scaled ? scaled->texture : 0);
                           return tileProgram(tileVariant(frame.draws[i].uniforms));
                       },
                       [&](const draw::Text& text) {
                           // A text texture that is not a GlTextTexture binds texture 0.
                           const auto* mask = dynamic_cast<const GlTextTexture*>(text.texture.get());
                           bindTexture(encodedUnit, mask ? mask->texture() : 0);
                           return programs[GlPrograms::text];
                       },
                       [&](const draw::Shape&) { return programs[GlPrograms::shape]; },
                       [&](const draw::Shadow&) { return programs[GlPrograms::shadow]; }},
            frame.draws[i].kind);
        if (!program) return false;
        if (program != current) glUseProgram(program);
        current = program;
        // uniformsAt[i] belongs to draws[i], because uploadUniforms pushed them in the same order.
        bindUniforms(gl.uniformBuffer, uniformsAt[i]);
        drawQuad();
    }
    return true;
}

// Before any draw into the scratch, so that llvmpipe need not finish those
// draws to take the upload.
bool GlCompositor::uploadCpuScaled(const ScalingPlan& plan, std::uint32_t scratch) {
    if (plan.cpuScaleJobs.empty()) return true;
    glBindTexture(GL_TEXTURE_2D, scratch);
    for (const ScalingPlan::CpuJob& job : plan.cpuScaleJobs) {
        const Surface& surface = *job.surface;
        const auto pixels = surface.pixels();
        // m_cpuScaled is reused across jobs and frames as the resampler's output.
        if (!pixels || !prescaleOnCpu(*pixels, surface.width(), surface.height(), job.uniforms, m_cpuScaled)) {
            ZRLog::logger("render")->error("Frame failed to schedule: surface {} could not be resampled", surface.id());
            glBindTexture(GL_TEXTURE_2D, 0);
            return false;
        }
        const auto& quad = job.uniforms.quad;
        // quad gives the job's x, y, width and height in the scratch, in pixels.
        glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(quad[0]), GLint(quad[1]), GLsizei(quad[2]), GLsizei(quad[3]),
                        GL_BGRA, GL_UNSIGNED_BYTE, m_cpuScaled.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

// Does nothing when the context cannot be made current. Otherwise it empties the surface and text
// caches and releases both scratches; the target pool is kept.
void GlCompositor::purgeCaches() {
    const ScopedCurrent current(*m_context);
    if (!current.ok()) return;
    m_surfaces->purge();
    m_text->purge();
    m_surroundScratch->release();
    m_scaleScratch->release();
}

void GlCompositor::setSettings(Settings settings) {
    // NaN, infinite or negative sharpening becomes 0: -0.5 gives 0, while 1.5 stays 1.5.
    if (!std::isfinite(settings.sharpening)) settings.sharpening = 0;
    settings.sharpening = std::max(settings.sharpening, 0.0f);
    m_settings = std::move(settings);
}

GlCompositor::Usage GlCompositor::usage() const {
    // scratchBytes sums both scratch targets.
    return {.targetBytes = m_pool->bytes(),
            .scratchBytes = m_surroundScratch->bytes() + m_scaleScratch->bytes(),
            .surfaceBytes = m_surfaces->bytes(),
            .surfaceTexturesMade = m_surfaces->texturesMade(),
            .surfaceUploads = m_surfaces->uploads(),
            .cachedSurfaces = static_cast<std::int64_t>(m_surfaces->size())};
}

}  // namespace zoriva
