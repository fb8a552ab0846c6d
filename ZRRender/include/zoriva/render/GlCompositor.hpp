// The Compositor on OpenGL 4.3 core: draws a RenderFrame into one of three
// rotating targets and hands it back as a GlSurface of the context's share
// group.
//
// A frame is up to three passes in order: surround maps (adaptive filter
// space only), prescaled tiles (sharpening, or on a software renderer the
// larger reductions in gamma space, which the CPU computes and uploads;
// see CpuPrescale), then the Stage: the
// background, then every draw of the frame's chrome and tiles in order, with
// premultiplied source-over blending. Captured surfaces are uploaded once per
// change of content (see SurfaceTextureCache).
//
// Fails closed: a lost context, a GL error, or a target or scratch texture
// that cannot be had makes `render` return null, never a half-drawn picture;
// the rotation then stays on the same target, so the picture the outputs show
// is never drawn into.
//
// One thread uses a compositor, the one its context is current on: in the
// application, the main thread.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "zoriva/foundation/RGBA.hpp"
#include "zoriva/render/Compositor.hpp"
#include "zoriva/render/FilterSpace.hpp"
#include "zoriva/render/GlContext.hpp"
#include "zoriva/render/GlPrograms.hpp"
#include "zoriva/render/GlSurface.hpp"
#include "zoriva/render/QuadUniforms.hpp"
#include "zoriva/render/RenderStats.hpp"
#include "zoriva/render/RenderStrings.hpp"
#include "zoriva/render/TextRasterizer.hpp"

namespace zoriva {

class Chrome;
struct ScalingPlan;
class ScratchTarget;
class SurfaceTextureCache;
class TargetPool;
class TextCache;
struct Draw;

class GlCompositor final : public Compositor {
public:
    // GL memory held, in bytes, and how the surface cache has worked.
    struct Usage {
        std::int64_t targetBytes = 0;
        std::int64_t scratchBytes = 0;
        std::int64_t surfaceBytes = 0;
        std::int64_t surfaceTexturesMade = 0;
        std::int64_t surfaceUploads = 0;
        std::int64_t cachedSurfaces = 0;
    };

    // Throws CreationError when the programs or the fixed GL objects cannot be
    // made. A null rasteriser means the FreeType one. Draws one small picture
    // so that the resampling programs of enlargements and reductions up to
    // 5:1 are compiled before any frame needs them (on llvmpipe without its
    // disk cache, about half a second).
    GlCompositor(std::shared_ptr<GlContext> context, std::unique_ptr<TextRasterizer> rasterizer,
                 std::optional<std::filesystem::path> programCache = GlPrograms::defaultCacheDirectory());
    ~GlCompositor() override;
    GlCompositor(const GlCompositor&) = delete;
    GlCompositor& operator=(const GlCompositor&) = delete;

    // The picture, submitted to the GPU (not waited for), or null.
    std::shared_ptr<Surface> render(const RenderFrame& frame) override;
    // The same, returning only once the GPU has finished the picture.
    std::shared_ptr<Surface> renderAndWait(const RenderFrame& frame);
    // Empties the surface and text caches and drops the scratch textures; the
    // targets and settings stay.
    void purgeCaches() override;

    struct Settings {
        float sharpening = 0;  // not finite or below 0 counts as 0
        FilterSpace filterSpace = FilterSpace::gamma;
        std::optional<RGBA> tileOutline{};
        RenderStrings strings{};
        // Whether large gamma-space reductions are computed on the CPU; at
        // first, whether the context renders in software.
        bool prescaleOnCpu = false;
    };
    const Settings& settings() const { return m_settings; }
    void setSettings(Settings settings);

    const RenderStats& lastStats() const { return m_stats; }
    Usage usage() const;
    const std::shared_ptr<GlContext>& context() const { return m_context; }
    const GlPrograms& programs() const { return *m_programs; }

private:
    struct Frame;
    struct UniformOffsets;
    struct GlObjects;

    void prepareResampling();
    std::shared_ptr<GlSurface> draw(const RenderFrame& frame, bool wait);
    std::shared_ptr<Surface> addTile(const RenderTile& tile, Chrome& chrome, ScalingPlan& plan);
    std::shared_ptr<Surface> addSurfaceTile(const RenderTile& tile, const std::shared_ptr<Surface>& surface,
                                            Chrome& chrome, ScalingPlan& plan);
    std::optional<QuadUniforms> addCpuScaled(const QuadUniforms& uniforms, const RenderTile& tile,
                                             const std::shared_ptr<Surface>& surface, ScalingPlan& plan);
    bool prepareScratch(Frame& frame);
    bool encode(const Frame& frame, std::uint32_t framebuffer, const RenderFrame& picture);
    UniformOffsets uploadUniforms(const Frame& frame);
    bool drawSurround(const Frame& frame, const std::vector<std::size_t>& uniformsAt);
    bool drawScaled(const Frame& frame, const std::vector<std::size_t>& uniformsAt);
    bool drawStage(const Frame& frame, const std::vector<std::size_t>& uniformsAt, std::uint32_t framebuffer,
                   const RenderFrame& picture);
    bool uploadCpuScaled(const ScalingPlan& plan, std::uint32_t scratch);
    void collectTimer(bool wait);

    std::shared_ptr<GlContext> m_context;
    std::unique_ptr<GlPrograms> m_programs;
    std::unique_ptr<GlObjects> m_gl;
    std::unique_ptr<TargetPool> m_pool;
    std::unique_ptr<SurfaceTextureCache> m_surfaces;
    std::unique_ptr<TextCache> m_text;
    std::unique_ptr<ScratchTarget> m_surroundScratch;
    std::unique_ptr<ScratchTarget> m_scaleScratch;
    Settings m_settings{};
    std::vector<std::uint8_t> m_cpuScaled{};
    RenderStats m_stats{};
    std::int64_t m_pendingSurfaceTiles = 0;
    bool m_timerPending = false;
    bool m_reportedLoss = false;
};

}  // namespace zoriva
